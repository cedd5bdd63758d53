/*
 * Owns the single settings window, which is built lazily at the first show() and then reused.
 * create() is the only caller able to supply the passkey, so every controller lives in a shared
 * pointer. The constructor takes the pane table out of the dependencies and starts the selection
 * at the switching pane. show() sets the selection, builds the window if needed, and runs the
 * shown pane's callback. Closing the window runs every registration's closing callback through a
 * will-close observer that is registered once, in build().
 */
#include "PommelboxUI/Settings/SettingsWindowController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Shared/AppIcon.h"

namespace pommelbox {

namespace views = platform::views;

std::shared_ptr<SettingsWindowController> SettingsWindowController::create(Dependencies dependencies) {
  return std::make_shared<SettingsWindowController>(platform::Passkey<SettingsWindowController>{},
                                                    std::move(dependencies));
}

// The fields are initialised in declaration order, so deps_ is filled first and panes_ then moves
// the table out of it. Declaring panes_ before deps_ would move from a dependency set that is not
// yet built.
SettingsWindowController::SettingsWindowController(platform::Passkey<SettingsWindowController>,
                                                   Dependencies dependencies)
    : deps_(std::move(dependencies)),
      panes_(std::move(deps_.panes)),
      navigation_(std::make_shared<SettingsNavigation>(SettingsPane::switching)) {}

// This is the flattened list of panes in sidebar order, as panesIn reads it from the table.
std::vector<SettingsPane> SettingsWindowController::panes() const { return panesIn(panes_); }

platform::Window::TitlebarAccessory SettingsWindowController::versionAccessory(const std::string& version) {
  using namespace views;
  const std::string text = "v" + version;
  const auto label = [text] {
    return Text(text)
        .font(Font::system(11, FontWeight::medium))
        .foreground(Color::secondaryLabel)
        .textSelection(true)
        .fixedSize();
  };
  // The container grows with the label: its width and 20 more.
  const Size fitted = ViewHost({1000, 28}, label).idealSize();
  return {.content =
              [label] {
                return label()
                    .padding(Edges::leading, 4)
                    .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::leading});
              },
          .size = {fitted.width + 20, 28},
          .side = platform::Window::TitlebarAccessory::Side::trailing,
          .accessibilityLabel = L10n::t(L10n::Key::settingsVersion, version)};
}

// Runs once, from show(). Until then window_ is null.
void SettingsWindowController::build() {
  window_ = deps_.windows->makeWindow({.style = platform::Window::titled | platform::Window::closable |
                                                platform::Window::miniaturizable | platform::Window::resizable,
                                       .title = L10n::t(L10n::Key::appName)});
  // Read once for the window, which lives as long as the app: the About
  // pane is made anew each time it is shown.
  window_->setContent([navigation = navigation_, panes = panes_,
                       services = SettingsView::Services{.workspace = deps_.workspace,
                                                         .appIcon = AppIcon::ofResources(deps_.resources),
                                                         .openPanel = deps_.openPanel,
                                                         .windows = deps_.windows}] {
    return views::component<SettingsView>(navigation, services, panes);
  });
  // The width starts at 940, which is also its minimum and matches the view's own minimum width.
  // The height starts at 600 and may shrink to 520.
  window_->setContentSize({contentWidth, contentHeight});
  window_->setContentMinSize({contentWidth, minimumContentHeight});
  // Keeping the window alive after it closes is what lets window_ and closeObserver_ stay valid
  // for the next show().
  window_->setReleasedWhenClosed(false);
  window_->addTitlebarAccessory(versionAccessory(deps_.version));
  // Centred once, here; afterwards it stays where the user leaves it.
  window_->center();
  // Without a notification center, no closing callbacks run at all.
  if (deps_.notifications) {
    closeObserver_ = deps_.notifications->addObserver(platform::Window::willCloseNotification, window_.get(),
                                                      deps_.mainQueue, [panes = panes_](const platform::Notification&) {
                                                        for (const PaneRegistration& registration : panes)
                                                          if (registration.closing) registration.closing();
                                                      });
  }
}

void SettingsWindowController::show(std::optional<SettingsPane> pane) {
  // The selection is set before build(), so a first show already draws the requested pane.
  if (pane) navigation_->setPane(*pane);
  if (!window_) build();
  window_->makeKeyAndOrderFront();
  // The shown callback belongs to whatever pane is selected now, including a selection kept from
  // before when no pane was given.
  if (const PaneRegistration* shown = registrationOf(panes_, navigation_->pane()); shown && shown->shown)
    shown->shown();
  deps_.windows->activate();
}

}  // namespace pommelbox
