#pragma once
// The About pane: the app's icon, name, tagline and version, the update
// check's status row, the way into What's New when the running version has
// notes, the privacy line and the feedback link. It keeps only the icon it
// is handed; the update row is the update check's view, which follows its
// controller by itself.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Views/Component.h"
#include "PommelboxUI/Features/PaneParts.h"

namespace platform {
class Workspace;
namespace views {
struct Bitmap;
}
}  // namespace platform

namespace pommelbox {

struct AboutPaneContent {
  std::string version;
  // The update check's status row, with its Check button; none: left out.
  std::optional<platform::views::View> updateStatus;
  // Whether the running version has notes to show (asked at every rebuild),
  // and what shows them; either may be empty.
  std::function<bool()> whatsNewAvailable;
  std::function<void()> showWhatsNew;
  // Opens the feedback page; none: the feedback button does nothing.
  std::shared_ptr<platform::Workspace> workspace;
};

// What another feature shows in the pane.
struct AboutPaneSlots {
  static constexpr PaneSlot<platform::views::View> updateStatus{"about.updateStatus"};
};

class AboutPane final : public platform::views::Component {
 public:
  // `icon` is the app's icon, read by whoever makes the pane (none: no
  // icon); the pane is made again each time it is shown.
  explicit AboutPane(AboutPaneContent content, std::shared_ptr<const platform::views::Bitmap> icon = nullptr);
  platform::views::View body() override;

 private:
  AboutPaneContent content_;
  std::shared_ptr<const platform::views::Bitmap> icon_;  // none: no icon
};

}  // namespace pommelbox
