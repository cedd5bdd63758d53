/*
 * Builds the settings window's content from the pane table. The constructor subscribes once to
 * each distinct object the registrations observe, and to the navigation, so that a change in any
 * of them redraws the view. On each redraw, sidebar() walks the groups in the order of
 * allSettingsGroups and lists each group's panes under its heading. A row's click only sets the
 * navigation's pane, and the redraw that follows puts the selected pane's view, built by its
 * registration from the services, beside the sidebar.
 */
#include "PommelboxUI/Settings/SettingsView.h"

#include <algorithm>

#include "Platform/Views/Views.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Style/Design.h"

namespace pommelbox {

namespace views = platform::views;

views::View SidebarRow(const SettingsPane& pane, bool isSelected, std::function<void()> action) {
  using namespace views;
  // The selected and unselected fills share one shape, so the gradient fills exactly the rectangle
  // that a plain row leaves clear.
  const Shape background = RoundedRectangle(8, CornerStyle::continuous);
  // An unselected row draws nothing behind its label, yet a click anywhere
  // in its padded rectangle is meant for it.
  const View label =
      HStack(VAlign::center, 8,
             {Image(SymbolName{std::string(pane.symbol)}).frame({.width = 18}).accessibilityHidden(),
              Text(title(pane)).lineLimit(1), Spacer()})
          .padding(EdgeInsets{6, 10, 6, 10})
          .contentShape()
          .foreground(isSelected ? Color::white : Color::primary)
          .background(isSelected ? background.fill(LinearGradient({Design::blue, Design::violet}, UnitPoint::topLeading,
                                                                  UnitPoint::bottomTrailing))
                                 : background.fill(Color::clear));
  // The plain style keeps the button from drawing its own chrome, so the row shows only the label
  // and background built above.
  return Button(label, std::move(action)).buttonStyle(PlainButtonStyle{}).modifier(NoFocusRing{});
}

SettingsView::SettingsView(std::shared_ptr<SettingsNavigation> navigation, Services services, PaneTable panes)
    : navigation_(std::move(navigation)), services_(std::move(services)), panes_(std::move(panes)) {
  // Once each, however many panes show it.
  std::vector<const platform::ObservableObject*> seen;
  for (const PaneRegistration& registration : panes_) {
    for (const auto& object : registration.observed) {
      // Pointers are compared, so two panes sharing one object subscribe once, and a null entry is
      // skipped rather than dereferenced.
      if (!object || std::ranges::find(seen, object.get()) != seen.end()) continue;
      seen.push_back(object.get());
      observe(*object);
    }
  }
  // The navigation is observed too: a new selection must redraw both the sidebar's highlight and
  // the pane on the right.
  observe(*navigation_);
}

views::View SettingsView::sidebar() const {
  using namespace views;
  std::vector<View> items;
  for (const SettingsGroup group : allSettingsGroups) {
    const std::vector<SettingsPane> shown = panesIn(panes_, group);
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
  const PaneRegistration* registration = registrationOf(panes_, selected);
  // A pane with no registration shows an empty view. Keying the pane by its raw name gives each
  // selection its own identity, so one pane's view is not reused for the next.
  return HStack(VAlign::center, 0,
                {sidebar(), Divider(),
                 (registration ? registration->make(services_) : EmptyView())
                     .id(std::string(toRaw(selected)))
                     .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading})})
      .frame({.minWidth = minimumWidth, .minHeight = minimumHeight});
}

}  // namespace pommelbox
