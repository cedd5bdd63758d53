/*
 * Builds the objects every feature module shares at the launch, and throws std::logic_error for
 * the two faults of the launch's order: a module asked for before it is built, and a module added
 * after the one that ends the list. The header's templates call missing() and refuseAfterLast()
 * for these faults.
 */
#include "PommelboxUI/Features/FeatureServices.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Focus/FocusedElementReader.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/Shared/HotKeyReservations.h"
#include "PommelboxUI/Shared/WorkspaceSettingsOpener.h"

namespace pommelbox {

// Members are made in their declared order. Each shared object takes only the platform services it
// uses, so none of them depends on another object made here.
FeatureServices::FeatureServices(platform::PlatformServices& platform, const LaunchOptions& launch,
                                 std::shared_ptr<StatusMenuModel> statusMenu, std::function<void()> openSettings)
    : platform_(platform),
      launch_(launch),
      permissions_(std::make_shared<WorkspaceSettingsOpener>(WorkspaceSettingsOpener::Dependencies{
          platform.eventSystem(), platform.accessibility(), platform.workspace(), platform.loginItem()})),
      reservations_(HotKeyReservations::create()),
      notices_(CutNoticeController::create(CutNoticeController::Dependencies{
          platform.windowServer(), platform.screens(), platform.workspace(), &platform.mainRunLoop()})),
      statusMenu_(std::move(statusMenu)),
      focusedElement_(std::make_shared<FocusedElementReader>(platform.workspace(), platform.accessibility())),
      openSettings_(std::move(openSettings)) {}

FeatureServices::~FeatureServices() = default;

void FeatureServices::missing(const std::type_info& type) {
  // The type as written in the code, where the ABI can tell it.
  int status = 0;
  // The ABI allocates the buffer with malloc, hence std::free below; status 0 means the name was
  // demangled.
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // When demangling fails, the mangled name is used, so the message names the type either way.
  const std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  throw std::logic_error(name + " is not built yet: a module is made only from those built before it");
}

void FeatureServices::refuseAfterLast(const AppFeature& feature) const {
  // add() calls this only once last_ is set, so last_ is not null here.
  throw std::logic_error("the module " + std::string(feature.name()) + " comes after " + std::string(last_->name()) +
                         ", which ends the list: that one is built over the modules before it and would leave "
                         "this one out");
}

}  // namespace pommelbox
