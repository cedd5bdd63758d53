#include "PommelboxUI/App/FeatureList.h"

#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/AudioFeature.h"
#include "PommelboxUI/App/BatteryFeature.h"
#include "PommelboxUI/App/CatFeature.h"
#include "PommelboxUI/App/ConnectionHistoryFeature.h"
#include "PommelboxUI/App/DeviceProfilesFeature.h"
#include "PommelboxUI/App/DiagnosticsFeature.h"
#include "PommelboxUI/App/DrawerFeature.h"
#include "PommelboxUI/App/EngineFeature.h"
#include "PommelboxUI/App/FeatureServices.h"
#include "PommelboxUI/App/FunctionKeysFeature.h"
#include "PommelboxUI/App/InputMethodFeature.h"
#include "PommelboxUI/App/MouseButtonsFeature.h"
#include "PommelboxUI/App/NotesFeature.h"
#include "PommelboxUI/App/SearchFeature.h"
#include "PommelboxUI/App/ToolFeatures.h"
#include "PommelboxUI/App/TypoCorrectionFeature.h"
#include "PommelboxUI/App/UpdatesFeature.h"
#include "PommelboxUI/App/WindowsKeysFeature.h"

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
