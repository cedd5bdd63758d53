#pragma once
// The read-only list of the Mac's enabled keyboard input sources in the
// switching pane: each row shows the source's label badge, its name and
// identifier (which the user can select and copy), a pill on the source in
// use and a note on one that cannot be selected. Redrawn whenever the app
// model publishes new sources or a new current source; it changes nothing.

#include <memory>

#include "Platform/Views/Component.h"
#include "PommelboxCore/InputSourceInfo.h"

namespace pommelbox {

class AppModel;

class SourcesSection final : public platform::views::Component {
 public:
  explicit SourcesSection(std::shared_ptr<AppModel> model);
  platform::views::View body() override;

 private:
  std::shared_ptr<AppModel> model_;
};

// One source's row.
platform::views::View SourceRow(const InputSourceInfo& source, bool isCurrent);

}  // namespace pommelbox
