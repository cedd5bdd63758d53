#pragma once
// Three input sources in the simulated registry, with the catalogue, the
// verified switcher and the live service over them, on a run loop driven by
// a manual clock.

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/InputSources/InputSourceSwitcher.h"
#include "PommelboxCore/InputSources/LiveInputSourceService.h"

namespace pommelbox::testing {

using platform::InputSourceRegistry;
using platform::PlistValue;

class Sources : public ::testing::Test {
 protected:
  Sources() {
    controlOf(*registry).installKeyboard("abc", "ABC");
    controlOf(*registry).installKeyboard("ko", "Korean", InputSourceRegistry::typeKeyboardInputMode, {"ko"});
    controlOf(*registry).installKeyboard("ru", "Russian", InputSourceRegistry::typeKeyboardLayout, {"ru"});
    controlOf(*registry).userSelect("abc");
  }
  platform::ManualClock clock{10.0};
  platform::RunLoop loop{clock};
  std::shared_ptr<InputSourceRegistry> registry = std::make_shared<InputSourceRegistry>(loop);
  std::shared_ptr<InputSourceCatalog> catalog = std::make_shared<InputSourceCatalog>(registry);
  std::shared_ptr<InputSourceSwitcher> switcher = std::make_shared<InputSourceSwitcher>(catalog, loop);
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("sources");
  LiveInputSourceService service{switcher, defaults};
};

}  // namespace pommelbox::testing
