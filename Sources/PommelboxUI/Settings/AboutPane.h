#pragma once
// The About pane: the app's icon, name, tagline and version, the update
// status with its Check button, the way into What's New when the running
// version has notes, the privacy line and the feedback link. It keeps only
// the icon, asked for once when the pane is made, and is rebuilt on every
// change of the app model.

#include <functional>
#include <memory>

#include "Platform/Views/Component.h"

namespace platform {
class Workspace;
namespace views {
struct Bitmap;
}
}  // namespace platform

namespace pommelbox {

class AppModel;

class AboutPane final : public platform::views::Component {
 public:
  using IconSource = std::function<std::shared_ptr<const platform::views::Bitmap>()>;

  // `workspace` opens the feedback page; `icon` gives the app's icon, asked
  // once, here (the one in the app's resources when not given).
  AboutPane(std::shared_ptr<AppModel> model, std::shared_ptr<platform::Workspace> workspace,
            const IconSource& icon = {});
  platform::views::View body() override;

 private:
  std::shared_ptr<AppModel> model_;
  std::shared_ptr<platform::Workspace> workspace_;
  std::shared_ptr<const platform::views::Bitmap> icon_;  // none: no icon
};

}  // namespace pommelbox
