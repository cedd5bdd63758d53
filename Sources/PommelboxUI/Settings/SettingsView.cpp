#include "PommelboxUI/Settings/SettingsView.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/GeneralPane.h"
#include "PommelboxUI/Settings/PaneContainer.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Switching/SwitchingPane.h"

namespace pommelbox {

namespace views = platform::views;

namespace {

using Maker = views::View (*)(const std::shared_ptr<AppModel>&, const std::shared_ptr<platform::Workspace>&);

// The panes the app has a view for and how each is made. Features that
// bring a pane add its row here.
Maker makerOf(SettingsPane pane) {
  using Workspace = std::shared_ptr<platform::Workspace>;
  using Model = std::shared_ptr<AppModel>;
  switch (pane) {
    case SettingsPane::general:
      return [](const Model& m, const Workspace&) { return views::component<GeneralPane>(m); };
    case SettingsPane::switching: return [](const Model& m, const Workspace&) { return SwitchingPane(m); };
    case SettingsPane::diagnostics:
      return
          [](const Model& m, const Workspace&) { return views::component<DiagnosticsPane>(m, m->diagnosticsFeed()); };
    case SettingsPane::about:
      return [](const Model& m, const Workspace& w) { return views::component<AboutPane>(m, w); };
    default: return nullptr;
  }
}

}  // namespace

views::View SidebarRow(SettingsPane pane, bool isSelected, std::function<void()> action) {
  using namespace views;
  const Shape background = RoundedRectangle(8, CornerStyle::continuous);
  const View label =
      HStack(VAlign::center, 8,
             {Image(SymbolName{std::string(symbolName(pane))}).frame({.width = 18}), Text(title(pane)).lineLimit(1),
              Spacer()})
          .padding(EdgeInsets{6, 10, 6, 10})
          .foreground(isSelected ? Color::white : Color::primary)
          .background(isSelected ? background.fill(LinearGradient({Design::blue, Design::violet}, UnitPoint::topLeading,
                                                                  UnitPoint::bottomTrailing))
                                 : background.fill(Color::clear));
  return Button(label, std::move(action)).buttonStyle(PlainButtonStyle{}).modifier(NoFocusRing{});
}

SettingsView::SettingsView(std::shared_ptr<AppModel> model, std::shared_ptr<SettingsNavigation> navigation,
                           std::shared_ptr<platform::Workspace> workspace)
    : model_(std::move(model)), navigation_(std::move(navigation)), workspace_(std::move(workspace)) {
  observe(*model_);
  observe(*navigation_);
}

std::vector<SettingsPane> SettingsView::availablePanes() {
  std::vector<SettingsPane> panes;
  for (const SettingsPane pane : allSettingsPanes)
    if (makerOf(pane) != nullptr) panes.push_back(pane);
  return panes;
}

views::View SettingsView::paneView(SettingsPane pane, const std::shared_ptr<AppModel>& model,
                                   const std::shared_ptr<platform::Workspace>& workspace) {
  const Maker make = makerOf(pane);
  return make ? make(model, workspace) : views::EmptyView();
}

views::View SettingsView::sidebar() const {
  using namespace views;
  std::vector<View> items;
  for (const SettingsGroup group : allSettingsGroups) {
    std::vector<SettingsPane> shown;
    for (const SettingsPane pane : panes(group))
      if (makerOf(pane) != nullptr) shown.push_back(pane);
    // A group none of whose panes is in this build has no heading either.
    if (shown.empty()) continue;
    items.push_back(Text(title(group))
                        .font(Font(TextStyle::caption).withWeight(FontWeight::semibold))
                        .foreground(Color::secondaryLabel)
                        .padding(EdgeInsets{group == SettingsGroup::basic ? 0.0 : 12.0, 10, 2, 10}));
    for (const SettingsPane pane : shown)
      items.push_back(SidebarRow(pane, navigation_->pane() == pane, [navigation = navigation_, pane] {
                        navigation->setPane(pane);
                      }).id(std::string(toRaw(pane))));
  }
  return ScrollView(VStack(HAlign::leading, 2, std::move(items))
                        .frame({.maxWidth = infinity, .alignment = Alignment::leading})
                        .padding(EdgeInsets{12, 14, 12, 14}),
                    Axis::vertical, false)
      .frame({.width = sidebarWidth})
      .background(Color::primary.opacity(0.035));
}

views::View SettingsView::body() {
  using namespace views;
  const SettingsPane selected = navigation_->pane();
  return HStack(VAlign::center, 0,
                {sidebar(), Divider(),
                 paneView(selected, model_, workspace_)
                     .id(std::string(toRaw(selected)))
                     .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading})})
      .frame({.minWidth = minimumWidth, .minHeight = minimumHeight});
}

}  // namespace pommelbox
