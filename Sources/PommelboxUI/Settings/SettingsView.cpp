#include "PommelboxUI/Settings/SettingsView.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/Audio/AudioPane.h"
#include "PommelboxUI/Audio/AudioShortcutCard.h"
#include "PommelboxUI/Devices/DevicesPane.h"
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"
#include "PommelboxUI/Drawer/DrawerPane.h"
#include "PommelboxUI/Pro/AppBundlePicker.h"
#include "PommelboxUI/Pro/FinderPane.h"
#include "PommelboxUI/Pro/KeyboardPane.h"
#include "PommelboxUI/Pro/PointerPane.h"
#include "PommelboxUI/Pro/SystemPane.h"
#include "PommelboxUI/Pro/WindowsPane.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/GeneralPane.h"
#include "PommelboxUI/Settings/PaneContainer.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Style/Rows.h"
#include "PommelboxUI/Switching/SwitchingPane.h"

namespace pommelbox {

namespace views = platform::views;

namespace {

using Model = std::shared_ptr<AppModel>;
using Services = SettingsView::Services;
using Maker = views::View (*)(const Model&, const Services&);

// What the panes call back into: the model, held weakly, so that a view
// outliving it does nothing.
std::function<void()> action(const Model& model, void (AppModel::*operation)()) {
  return [weak = std::weak_ptr<AppModel>(model), operation] {
    if (const auto m = weak.lock()) ((*m).*operation)();
  };
}

PrivacyPanes privacyPanes(const Model& model) {
  return {.openAccessibility = action(model, &AppModel::openAccessibilitySettings),
          .openInputMonitoring = action(model, &AppModel::openInputMonitoringSettings)};
}

bool launchesAtLogin(const AppModel& model) {
  const LoginItemStatus status = model.launchStatus();
  return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

views::View generalPane(const Model& m, const Services&) {
  return GeneralPane(
      {.status = m->statusLine(),
       .launch = m->launchStatus(),
       .launchAtLogin = platform::settingBinding(m, launchesAtLogin, &AppModel::setLaunchAtLogin),
       .showSourceLabel = platform::settingBinding(m, &AppModel::showSourceLabel, &AppModel::setShowSourceLabel),
       .updates = m->updates(),
       .privacyPanes = privacyPanes(m),
       .openLoginItems = action(m, &AppModel::openLoginItemsSettings),
       .runOnboardingAgain = action(m, &AppModel::runOnboardingAgain)});
}

views::View switchingPane(const Model& m, const Services&) {
  return SwitchingPane({.rules = m,
                        .sources = m->sources(),
                        .currentSourceID = m->currentSourceID(),
                        .typoCorrection = m->typoCorrection(),
                        .inputMethod = m->inputMethod(),
                        .privacyPanes = privacyPanes(m)});
}

views::View audioPane(const Model& m, const Services&) {
  if (!m->audioProfiles()) return views::EmptyView();
  return AudioPane(m->audioProfiles());
}

views::View devicesPane(const Model& m, const Services&) {
  if (!m->devices() || !m->deviceProfiles() || !m->connectionHistory()) return views::EmptyView();
  return DevicesPane({.list = m->devices(), .profiles = m->deviceProfiles(), .history = m->connectionHistory()});
}

views::View diagnosticsPane(const Model& m, const Services&) {
  return views::component<DiagnosticsPane>(m, m->diagnosticsFeed());
}

views::View aboutPane(const Model& m, const Services& services) {
  // Read when used: the app fills the What's New hooks in after the model.
  auto whatsNewAvailable = [weak = std::weak_ptr<AppModel>(m)] {
    const auto model = weak.lock();
    return model && model->whatsNewAvailable && model->whatsNewAvailable();
  };
  auto showWhatsNew = [weak = std::weak_ptr<AppModel>(m)] {
    const auto model = weak.lock();
    if (model && model->onShowWhatsNew) model->onShowWhatsNew();
  };
  return views::component<AboutPane>(AboutPaneContent{.version = m->appVersion(),
                                                      .updates = m->updates(),
                                                      .whatsNewAvailable = std::move(whatsNewAvailable),
                                                      .showWhatsNew = std::move(showWhatsNew),
                                                      .workspace = services.workspace},
                                     services.appIcon);
}

views::View drawerPane(const Model& m, const Services& services) {
  // The app comes forward before a panel asks the user.
  auto choose = [panel = services.openPanel, windows = services.windows](const platform::OpenPanel::Request& request) {
    if (!panel) return std::vector<std::string>{};
    if (windows) windows->activate();
    return panel->runModal(request);
  };
  return DrawerPane({.drawer = m->drawer(),
                     .search = m->search(),
                     .searchSettings = m->searchSettings(),
                     .notes = m->notesSettings(),
                     .watcher = m->clipboardWatcher(),
                     .clipboard = m->clipboardViewModel(),
                     .monitors = m->eventMonitors(),
                     .systemConflict =
                         [weak = std::weak_ptr<AppModel>(m)](const ShortcutKey& key) {
                           const auto model = weak.lock();
                           return model && model->systemShortcutConflict(key);
                         },
                     .choose = std::move(choose),
                     .workspace = services.workspace,
                     .now = services.now ? services.now : platform::WallClock(platform::wallClockNow),
                     .locale = platform::localeformat::currentLocale()});
}

views::View keyboardPane(const Model& m, const Services& services) {
  // The app comes forward before the panel asks the user.
  auto pickApp = [panel = services.openPanel, windows = services.windows]() -> std::optional<std::string> {
    if (!panel) return std::nullopt;
    if (windows) windows->activate();
    return AppBundlePicker::pick(*panel);
  };
  return KeyboardPane(
      {.windowsKeys = m->windowsKeysController(),
       .functionKeys = m->functionKeysSetting(),
       .pro = m->pro(),
       .monitors = m->eventMonitors(),
       .privacyPanes = privacyPanes(m),
       .pickApp = std::move(pickApp),
       .workspace = services.workspace,
       .audioShortcutCard = m->audioShortcut() ? std::optional(SettingsView::audioShortcutCard(m)) : std::nullopt});
}

views::View windowsPane(const Model& m, const Services&) { return WindowsPane(m->pro(), m->eventMonitors()); }

views::View pointerPane(const Model& m, const Services&) {
  return PointerPane({.pro = m->pro(), .mouseButtons = m->mouseButtons(), .privacyPanes = privacyPanes(m)});
}

views::View finderPane(const Model& m, const Services& services) { return FinderPane(m->pro(), services.workspace); }

views::View systemPane(const Model& m, const Services&) { return SystemPane(m->pro()); }

// The panes made from the app model, and how: the one place that reads
// the model for them, handing each pane its pieces.
Maker makerOf(SettingsPane pane) {
  switch (pane) {
    case SettingsPane::general: return generalPane;
    case SettingsPane::switching: return switchingPane;
    case SettingsPane::keyboard: return keyboardPane;
    case SettingsPane::windows: return windowsPane;
    case SettingsPane::pointer: return pointerPane;
    case SettingsPane::finder: return finderPane;
    case SettingsPane::drawer: return drawerPane;
    case SettingsPane::system: return systemPane;
    case SettingsPane::audio: return audioPane;
    case SettingsPane::devices: return devicesPane;
    case SettingsPane::diagnostics: return diagnosticsPane;
    case SettingsPane::about: return aboutPane;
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
                           Services services)
    : SettingsView(model, std::move(navigation), std::move(services), modelPanes(model)) {}

std::vector<SettingsPane> panesIn(const PaneTable& table) {
  std::vector<SettingsPane> panes;
  for (const SettingsPane pane : allSettingsPanes)
    if (registrationOf(table, pane) != nullptr) panes.push_back(pane);
  return panes;
}

const PaneRegistration* registrationOf(const PaneTable& table, SettingsPane pane) {
  for (const PaneRegistration& registration : table)
    if (registration.pane == pane && registration.make) return &registration;
  return nullptr;
}

SettingsView::SettingsView(std::shared_ptr<AppModel> model, std::shared_ptr<SettingsNavigation> navigation,
                           Services services, PaneTable panes)
    : model_(std::move(model)),
      navigation_(std::move(navigation)),
      services_(std::move(services)),
      panes_(std::move(panes)) {
  observe(*model_);
  observe(*navigation_);
}

PaneTable SettingsView::modelPanes(const std::shared_ptr<AppModel>& model) {
  PaneTable table;
  for (const SettingsPane pane : allSettingsPanes)
    if (const Maker make = makerOf(pane))
      table.push_back({pane, [make, model](const Services& services) { return make(model, services); }});
  return table;
}

views::View SettingsView::paneView(SettingsPane pane, const std::shared_ptr<AppModel>& model,
                                   const Services& services) {
  const Maker make = makerOf(pane);
  return make ? make(model, services) : views::EmptyView();
}

views::View SettingsView::audioShortcutCard(const std::shared_ptr<AppModel>& model) {
  if (!model->audioShortcut()) return views::EmptyView();
  return AudioShortcutCard({.shortcut = model->audioShortcut(),
                            .store =
                                [weak = std::weak_ptr<AppModel>(model)](const ShortcutKey& key) {
                                  const auto m = weak.lock();
                                  return m ? m->setAudioShortcut(key) : ShortcutResult::notStored;
                                },
                            .monitors = model->eventMonitors()});
}

views::View SettingsView::sidebar() const {
  using namespace views;
  std::vector<View> items;
  for (const SettingsGroup group : allSettingsGroups) {
    std::vector<SettingsPane> shown;
    for (const SettingsPane pane : panes(group))
      if (registrationOf(panes_, pane) != nullptr) shown.push_back(pane);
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
  return HStack(VAlign::center, 0,
                {sidebar(), Divider(),
                 (registration ? registration->make(services_) : EmptyView())
                     .id(std::string(toRaw(selected)))
                     .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading})})
      .frame({.minWidth = minimumWidth, .minHeight = minimumHeight});
}

}  // namespace pommelbox
