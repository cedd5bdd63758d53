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
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/Notes/NotesFeature.h"
#include "PommelboxUI/Pro/FunctionKeysFeature.h"
#include "PommelboxUI/Pro/MouseButtonsFeature.h"
#include "PommelboxUI/Pro/ToolFeatures.h"
#include "PommelboxUI/Search/SearchFeature.h"
#include "PommelboxUI/Switching/EngineFeature.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"
#include "PommelboxUI/Update/UpdatesFeature.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox {

namespace {

template <class Feature>
void addOne(FeatureServices& services, const FeatureListSteps& steps) {
  steps.added(services.add(Feature::create(services)));
}

}  // namespace

void addFeatures(FeatureServices& services, const FeatureListSteps& steps) {
  addOne<EngineFeature>(services, steps);
  addOne<DiagnosticsFeature>(services, steps);
  addOne<ToolFeatures>(services, steps);
  addOne<CatFeature>(services, steps);
  addOne<WindowsKeysFeature>(services, steps);
  addOne<TypoCorrectionFeature>(services, steps);
  addOne<InputMethodFeature>(services, steps);
  addOne<SearchFeature>(services, steps);
  addOne<NotesFeature>(services, steps);
  addOne<DrawerFeature>(services, steps);
  addOne<FunctionKeysFeature>(services, steps);
  addOne<BatteryFeature>(services, steps);
  addOne<AudioFeature>(services, steps);
  addOne<ConnectionHistoryFeature>(services, steps);
  addOne<DeviceProfilesFeature>(services, steps);
  addOne<MouseButtonsFeature>(services, steps);
  addOne<UpdatesFeature>(services, steps);
  addOne<AppWindowsFeature>(services, steps);
}

}  // namespace pommelbox
