#pragma once
// A simulated machine for building the app's modules in a test, and what
// they are built from there: its resources an empty folder (no input
// method carried, no sprites), its home a temporary one, its defaults in
// memory, launch options as made, and the services over all of it.
//
//   testing_support::FeatureMachine machine;
//   addFeatures(machine.services);

#include <memory>

#include "Platform/Foundation/Clock.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Features/LaunchOptions.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace testing_support {

struct FeatureMachine {
  FeatureMachine() { os.bindMainThread(); }

  TempDir resources;
  ScopedEnvironment resourcesHere{"POMMELBOX_RESOURCES", resources.path().c_str()};
  TempHome home;
  platform::ManualClock clock{5000};
  platform::PlatformServices os{{.clock = &clock, .ephemeralDefaults = true}};
  pommelbox::LaunchOptions launch;
  pommelbox::FeatureServices services{os, launch, pommelbox::StatusMenuModel::create(), [] {}};
};

}  // namespace testing_support
