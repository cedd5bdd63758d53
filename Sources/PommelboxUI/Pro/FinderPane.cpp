/*
 * Builds the Finder pane as a component that draws again when the ProController changes. It shows
 * a header, one checkbox per Finder menu item bound straight to the controller, a divider, a
 * button that opens the Extensions settings and a hint, all inside one feature card of the
 * tool-pane scaffold.
 */
#include "PommelboxUI/Pro/FinderPane.h"

#include <utility>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

namespace {

using namespace platform::views;
using L10n::Key;

class FinderPaneView final : public Component {
 public:
  FinderPaneView(std::shared_ptr<ProController> pro, std::shared_ptr<platform::Workspace> workspace)
      : pro_(std::move(pro)), workspace_(std::move(workspace)) {
    // Subscribing to the controller makes a change to any menu item's state draw the toggles
    // again, whoever made the change.
    observe(*pro_);
  }

  View body() override {
    std::vector<View> controls{Text(L10n::t(Key::finderItemsHeader))
                                   .font(Font(TextStyle::callout).withWeight(FontWeight::semibold))
                                   .foreground(Color::secondaryLabel)};
    // The toggles follow the order of allFinderMenuItems. Each binding reads and writes the
    // controller on every use, so the pane holds no copy of the state.
    for (const FinderMenuItem item : allFinderMenuItems) {
      // The item's raw name is the checkbox's id, which gives each checkbox a stable identity tied
      // to its item.
      controls.push_back(Toggle(L10n::finderItemName(item),
                                Binding<bool>([pro = pro_, item] { return pro->isFinderItemEnabled(item); },
                                              [pro = pro_, item](bool on) { pro->setFinderItem(item, on); }))
                             .toggleStyle(ToggleStyle::checkbox)
                             .id(std::string(toRaw(item))));
    }
    controls.push_back(Divider());
    // The workspace is captured as it was given; without one the button is still shown but does
    // nothing when pressed.
    controls.push_back(Button(L10n::t(Key::newFileEnable), [workspace = workspace_] {
                         if (workspace) workspace->open(extensionsSettingsURL);
                       }).buttonStyle(SecondaryButtonStyle{}));
    controls.push_back(Text(L10n::t(Key::newFileHint)).font(TextStyle::callout).foreground(Color::secondaryLabel));
    return ToolPaneScaffold(
        L10n::t(Key::tabFinder), std::nullopt,
        {FeatureCard("doc.badge.plus"_symbol, L10n::t(Key::proFeatureNewFile), L10n::t(Key::proFeatureNewFileDesc),
                     VStack(HAlign::leading, 8, std::move(controls)))});
  }

 private:
  std::shared_ptr<ProController> pro_;
  std::shared_ptr<platform::Workspace> workspace_;
};

}  // namespace

View FinderPane(std::shared_ptr<ProController> pro, std::shared_ptr<platform::Workspace> workspace) {
  return component<FinderPaneView>(std::move(pro), std::move(workspace));
}

}  // namespace pommelbox
