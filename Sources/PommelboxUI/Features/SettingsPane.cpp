#include "PommelboxUI/Features/SettingsPane.h"

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

namespace {

using L10n::Key;

struct PaneFacts {
  std::string_view raw;
  Key title;
  std::string_view symbol;
  SettingsGroup group;
};

constexpr PaneFacts facts(SettingsPane pane) {
  switch (pane) {
    case SettingsPane::general: return {"general", Key::tabGeneral, "gearshape", SettingsGroup::basic};
    case SettingsPane::switching:
      return {"switching", Key::tabSwitching, "arrow.left.arrow.right", SettingsGroup::basic};
    case SettingsPane::cat: return {"cat", Key::tabCat, "pawprint.fill", SettingsGroup::basic};
    case SettingsPane::battery: return {"battery", Key::tabBattery, "battery.25", SettingsGroup::basic};
    case SettingsPane::devices: return {"devices", Key::tabDevices, "cable.connector", SettingsGroup::basic};
    case SettingsPane::keyboard: return {"keyboard", Key::tabKeyboard, "keyboard", SettingsGroup::tools};
    case SettingsPane::windows: return {"windows", Key::tabWindows, "rectangle.split.2x1", SettingsGroup::tools};
    case SettingsPane::pointer: return {"pointer", Key::tabPointer, "computermouse", SettingsGroup::tools};
    case SettingsPane::audio: return {"audio", Key::tabAudio, "speaker.wave.2", SettingsGroup::tools};
    case SettingsPane::finder: return {"finder", Key::tabFinder, "folder", SettingsGroup::tools};
    case SettingsPane::drawer: return {"drawer", Key::tabDrawer, "tray.full", SettingsGroup::tools};
    case SettingsPane::system: return {"system", Key::tabSystem, "cup.and.saucer", SettingsGroup::tools};
    case SettingsPane::diagnostics: return {"diagnostics", Key::tabDiagnostics, "stethoscope", SettingsGroup::support};
    case SettingsPane::about: return {"about", Key::tabAbout, "info.circle", SettingsGroup::support};
  }
  return {"general", Key::tabGeneral, "gearshape", SettingsGroup::basic};
}

}  // namespace

std::string_view toRaw(SettingsPane pane) { return facts(pane).raw; }

template <>
std::optional<SettingsPane> fromRaw<SettingsPane>(std::string_view raw) {
  return fromRawAmong(allSettingsPanes, raw);
}

SettingsGroup group(SettingsPane pane) { return facts(pane).group; }

std::string_view symbolName(SettingsPane pane) { return facts(pane).symbol; }

std::string title(SettingsPane pane) { return L10n::t(facts(pane).title); }

std::string title(SettingsGroup group) {
  switch (group) {
    case SettingsGroup::basic: return L10n::t(Key::groupBasic);
    case SettingsGroup::tools: return L10n::t(Key::groupTools);
    case SettingsGroup::support: return L10n::t(Key::groupSupport);
  }
  return {};
}

std::vector<SettingsPane> panes(SettingsGroup of) {
  std::vector<SettingsPane> result;
  for (const SettingsPane pane : allSettingsPanes)
    if (group(pane) == of) result.push_back(pane);
  return result;
}

void SettingsNavigation::setPane(SettingsPane pane) {
  const bool same = pane_.get() == pane;
  pane_.set(pane);
  // Published keeps quiet about an equal value; a repeated choice is news.
  if (same) objectWillChange().send();
}

}  // namespace pommelbox
