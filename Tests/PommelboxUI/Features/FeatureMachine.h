#pragma once
// What the app's modules are built from in a test, over a simulated machine
// of its own (SimulatedMachine.h): launch options as made, and the
// services of the modules over both.
//
//   testing_support::FeatureMachine machine;
//   addFeatures(machine.services);

#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Features/LaunchOptions.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "Support/SimulatedMachine.h"

namespace testing_support {

struct FeatureMachine {
  SimulatedMachine os;
  pommelbox::LaunchOptions launch;
  pommelbox::FeatureServices services{os.services, launch, pommelbox::StatusMenuModel::create(), [] {}};
};

}  // namespace testing_support
