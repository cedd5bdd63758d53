/*
 * Builds every feature module in one fixed order. Each module's create runs over the services and
 * is added to them straight away, so a later module can look up an earlier one, as
 * InputMethodFeature looks up EngineFeature. The windows module comes last, through addLast.
 */
#include "PommelboxUI/App/FeatureList.h"

#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Audio/AudioFeature.h"
#include "PommelboxUI/Battery/BatteryFeature.h"
#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/Devices/ConnectionHistoryFeature.h"
#include "PommelboxUI/Devices/DeviceProfilesFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Drawer/DrawerFeature.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/MouseButtons/MouseButtonsFeature.h"
#include "PommelboxUI/Notes/NotesFeature.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Search/SearchFeature.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"
#include "PommelboxUI/Update/UpdatesFeature.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox {

namespace {

// Adding each module before the next create runs is what makes it visible to the modules built
// after it.
template <class Feature>
void addOne(FeatureServices& services) {
  services.add(Feature::create(services));
}

}  // namespace

// A module that looks up another through services.feature must come after that module in this
// list.
void addFeatures(FeatureServices& services) {
  addOne<SwitchingFeature>(services);
  addOne<DiagnosticsFeature>(services);
  addOne<ProFeature>(services);
  addOne<CatFeature>(services);
  addOne<WindowsKeysFeature>(services);
  addOne<TypoCorrectionFeature>(services);
  addOne<InputMethodFeature>(services);
  addOne<SearchFeature>(services);
  addOne<NotesFeature>(services);
  addOne<DrawerFeature>(services);
  addOne<FunctionKeysFeature>(services);
  addOne<BatteryFeature>(services);
  addOne<AudioFeature>(services);
  addOne<ConnectionHistoryFeature>(services);
  addOne<DeviceProfilesFeature>(services);
  addOne<MouseButtonsFeature>(services);
  addOne<UpdatesFeature>(services);
  // Not one of the list: the windows are made over every module above, and
  // the services refuse a module after them.
  services.addLast(AppWindowsFeature::create(services));
}

}  // namespace pommelbox
