// What the modules are made from at the launch: a module finds the modules
// built before it, and one made before a module it is made over fails
// naming that module, rather than being handed nothing; nor does a module
// come after the one that ends the list.

#include "PommelboxUI/Features/FeatureServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/Devices/DeviceProfilesFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Drawer/DrawerFeature.h"
#include "PommelboxUI/Features/FeatureMachine.h"
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"
#include "Support/Thrown.h"

namespace pommelbox::feature_services_tests {

using testing_support::failure;

// Outside the anonymous namespace, for a name the message can show whole.
class Idle final : public AppFeature {
 public:
  std::string_view name() const override { return "idle"; }
};

namespace {

class Named final : public AppFeature {
 public:
  explicit Named(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }

 private:
  std::string name_;
};

const std::string notBuilt = " is not built yet: a module is made only from those built before it";

class FeatureServicesTest : public ::testing::Test {
 protected:
  testing_support::FeatureMachine machine;
  FeatureServices& services = machine.services;
};

TEST_F(FeatureServicesTest, AModuleIsFoundOnceItIsAdded) {
  EXPECT_EQ(failure([&] { services.feature<Idle>(); }), "pommelbox::feature_services_tests::Idle" + notBuilt);
  const auto idle = services.add(std::make_shared<Idle>());
  EXPECT_EQ(&services.feature<Idle>(), idle.get());
  EXPECT_EQ(services.features(), AppFeatureList{idle});
}

// Each module made over another's objects, made before that one: the
// launch's order is wrong, and the make says which module is missing.
TEST_F(FeatureServicesTest, AModuleMadeBeforeOneItNeedsNamesIt) {
  struct Case {
    const char* module;
    std::function<void()> make;
    const char* missing;
  };
  const std::vector<Case> cases = {
      {"cat", [&] { CatFeature::create(services); }, "pommelbox::ProFeature"},
      {"diagnostics", [&] { DiagnosticsFeature::create(services); }, "pommelbox::SwitchingFeature"},
      {"Windows keys", [&] { WindowsKeysFeature::create(services); }, "pommelbox::SwitchingFeature"},
      {"typo correction", [&] { TypoCorrectionFeature::create(services); }, "pommelbox::SwitchingFeature"},
      {"input method", [&] { InputMethodFeature::create(services); }, "pommelbox::SwitchingFeature"},
      {"drawer", [&] { DrawerFeature::create(services); }, "pommelbox::NotesFeature"},
      {"device profiles", [&] { DeviceProfilesFeature::create(services); }, "pommelbox::FunctionKeysFeature"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure(c.make), c.missing + notBuilt) << c.module;
  }

  // Once the engine is there, what is made over it is made.
  services.add(SwitchingFeature::create(services));
  EXPECT_TRUE(TypoCorrectionFeature::create(services)->controller());
}

// The module that ends the list is built over every module before it: one
// added after it, last or not, would be missing there, and is refused.
TEST_F(FeatureServicesTest, NoModuleComesAfterTheOneThatEndsTheList) {
  const auto idle = services.add(std::make_shared<Idle>());
  const auto appWindows = services.addLast(std::make_shared<Named>("appWindows"));
  const std::string refused =
      " comes after appWindows, which ends the list: that one is built over the modules before it and would leave "
      "this one out";
  EXPECT_EQ(failure([&] { services.add(std::make_shared<Named>("late")); }), "the module late" + refused);
  EXPECT_EQ(failure([&] { services.addLast(std::make_shared<Named>("later")); }), "the module later" + refused);
  EXPECT_EQ(services.features(), (AppFeatureList{idle, appWindows}));
}

}  // namespace
}  // namespace pommelbox::feature_services_tests
