/*
 * Builds the About pane on each body() call as one vertical stack inside PaneContainer, titled
 * with the app's name and tagline. Optional rows (the icon, the update status, the What's New
 * button) are left out when absent; the version, privacy and feedback rows are always there.
 */
#include "PommelboxUI/Settings/AboutPane.h"

#include "Platform/Views/Bitmap.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeedbackLink.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

AboutPane::AboutPane(AboutPaneContent content, std::shared_ptr<const views::Bitmap> icon)
    : content_(std::move(content)), icon_(std::move(icon)) {}

views::View AboutPane::body() {
  using namespace views;
  std::vector<View> rows;
  // No icon: the version line comes first.
  // The title names the app: the icon says nothing more to a screen reader.
  if (icon_) rows.push_back(Image(icon_).resizable().frame(96, 96).accessibilityHidden());
  rows.push_back(Text(L10n::t(Key::aboutVersion, content_.version)).foreground(Color::secondaryLabel));
  if (content_.updateStatus) rows.push_back(*content_.updateStatus);
  // Both must hold: the check is set and returns true, asked again at every rebuild.
  if (content_.whatsNewAvailable && content_.whatsNewAvailable())
    rows.push_back(Button(L10n::t(Key::whatsNewShow), [show = content_.showWhatsNew] {
                     if (show) show();
                   }).buttonStyle(SecondaryButtonStyle{}));
  rows.push_back(Divider());
  rows.push_back(Label(L10n::t(Key::aboutPrivacy), "lock.shield"_symbol));
  rows.push_back(Divider());
  rows.push_back(HStack(VAlign::center, 10,
                        {Button(L10n::t(Key::aboutFeedback),
                                [workspace = content_.workspace] {
                                  if (workspace) FeedbackLink::open(*workspace);
                                })
                             .buttonStyle(SecondaryButtonStyle{}),
                         note(L10n::t(Key::aboutFeedbackHint))}));
  // The pane is titled with the app's name, with the tagline as its subtitle.
  return PaneContainer(L10n::t(Key::appName), L10n::t(Key::aboutTagline), false,
                       {VStack(HAlign::leading, 12, std::move(rows))});
}

}  // namespace pommelbox
