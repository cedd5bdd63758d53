#include "PommelboxUI/Settings/AboutPane.h"

#include "Platform/Views/Bitmap.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/App/AppIcon.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Settings/FeedbackLink.h"
#include "PommelboxUI/Settings/PaneContainer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Update/UpdateRows.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

AboutPane::AboutPane(std::shared_ptr<AppModel> model, std::shared_ptr<platform::Workspace> workspace,
                     const IconSource& icon)
    : model_(std::move(model)), workspace_(std::move(workspace)), icon_(icon ? icon() : AppIcon::bundled()) {
  observe(*model_);
}

views::View AboutPane::body() {
  using namespace views;
  std::vector<View> rows;
  // No icon: the version line comes first.
  if (icon_) rows.push_back(Image(icon_).resizable().frame(96, 96));
  rows.push_back(Text(L10n::t(Key::aboutVersion, model_->appVersion())).foreground(Color::secondaryLabel));
  rows.push_back(component<UpdateStatusRow>(model_->updates()));
  if (model_->whatsNewAvailable && model_->whatsNewAvailable())
    rows.push_back(Button(L10n::t(Key::whatsNewShow), [weak = std::weak_ptr<AppModel>(model_)] {
                     const auto model = weak.lock();
                     if (model && model->onShowWhatsNew) model->onShowWhatsNew();
                   }).buttonStyle(SecondaryButtonStyle{}));
  rows.push_back(Divider());
  rows.push_back(Label(L10n::t(Key::aboutPrivacy), "lock.shield"_symbol));
  rows.push_back(Divider());
  rows.push_back(
      HStack(VAlign::center, 10,
             {Button(L10n::t(Key::aboutFeedback),
                     [workspace = workspace_] {
                       if (workspace) FeedbackLink::open(*workspace);
                     })
                  .buttonStyle(SecondaryButtonStyle{}),
              Text(L10n::t(Key::aboutFeedbackHint)).font(TextStyle::callout).foreground(Color::secondaryLabel)}));
  return PaneContainer(L10n::t(Key::appName), L10n::t(Key::aboutTagline), false,
                       {VStack(HAlign::leading, 12, std::move(rows))});
}

}  // namespace pommelbox
