#pragma once
// The app's feature modules as tests reach them: one found by its type in
// the delegate's list, and modules of the test's own that stand in for the
// app's in a phase (AppFeature.h), to see the order the phase takes or to
// set the machine around one call.
//
//   testing_support::feature<SearchFeature>(*delegate).service();
//   const auto calls = testing_support::phaseCalls(delegate->features(), quitFeatures);
//   EXPECT_LT(at(calls, "drawer stop"), at(calls, "search stop"));
//   startFeatures(testing_support::standIns(modules, [&](const AppFeature& module, std::string_view call,
//                                                        const std::function<void()>& make) {
//     if (module.name() == "windowsKeys" && call == "start") refuseTaps();
//     make();
//   }));

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PommelboxUI/App/AppDelegate.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace testing_support {

// Makes one call of a phase of `module` ("start", "retry", "flush" or
// "stop") by running `make`, or leaves it unmade.
using AroundCall =
    std::function<void(const pommelbox::AppFeature& module, std::string_view call, const std::function<void()>& make)>;

// A module of the test's own in the place of one of the app's: it answers
// as that module does (its name, its steps, what it adds to the panes) and
// makes each call a phase makes of it through `around`.
class StandIn final : public pommelbox::AppFeature {
 public:
  StandIn(std::shared_ptr<pommelbox::AppFeature> module, AroundCall around)
      : module_(std::move(module)), around_(std::move(around)) {}

  std::string_view name() const override { return module_->name(); }
  Steps steps() const override { return module_->steps(); }
  void addPaneParts(pommelbox::PaneParts& parts) const override { module_->addPaneParts(parts); }
  pommelbox::PaneTable panes(const pommelbox::PaneParts& parts) const override { return module_->panes(parts); }
  void start() override { through("start", &AppFeature::start); }
  void retryIfPermitted() override { through("retry", &AppFeature::retryIfPermitted); }
  void flush() override { through("flush", &AppFeature::flush); }
  void stop() override { through("stop", &AppFeature::stop); }

 private:
  void through(std::string_view call, void (AppFeature::*member)()) {
    around_(*module_, call, [this, member] { ((*module_).*member)(); });
  }
  std::shared_ptr<pommelbox::AppFeature> module_;
  AroundCall around_;
};

// A stand-in for each of `features`, in the same order.
inline pommelbox::AppFeatureList standIns(const pommelbox::AppFeatureList& features, const AroundCall& around) {
  pommelbox::AppFeatureList out;
  for (const auto& feature : features) out.push_back(std::make_shared<StandIn>(feature, around));
  return out;
}

// The calls `phase` makes of `features`, in its order, as "<name> <call>";
// none of them is made.
inline std::vector<std::string> phaseCalls(const pommelbox::AppFeatureList& features,
                                           void (*phase)(const pommelbox::AppFeatureList&)) {
  std::vector<std::string> calls;
  phase(standIns(features,
                 [&calls](const pommelbox::AppFeature& module, std::string_view call, const std::function<void()>&) {
                   calls.push_back(std::string(module.name()) + " " + std::string(call));
                 }));
  return calls;
}

// The names of `features`, in their order.
inline std::vector<std::string> namesOf(const pommelbox::AppFeatureList& features) {
  std::vector<std::string> names;
  for (const auto& feature : features) names.emplace_back(feature->name());
  return names;
}

// The app's modules by name, in the order the launch builds them (and the
// render tool's previews, as the launch does).
inline const std::vector<std::string> appModules = {
    "switching",      "diagnostics",  "pro",     "cat",          "windowsKeys", "typoCorrection", "inputMethod",
    "search",         "notes",        "drawer",  "functionKeys", "battery",     "audio",          "connectionHistory",
    "deviceProfiles", "mouseButtons", "updates", "appWindows"};

// The module of that type in the delegate's list; null when the launch
// built none.
template <class Feature>
std::shared_ptr<Feature> findFeature(const pommelbox::AppDelegate& delegate) {
  for (const auto& feature : delegate.features())
    if (auto found = std::dynamic_pointer_cast<Feature>(feature)) return found;
  return nullptr;
}

// The same for a module the launch must have built; throws when it built none.
template <class Feature>
Feature& feature(const pommelbox::AppDelegate& delegate) {
  const auto found = findFeature<Feature>(delegate);
  if (!found) throw std::logic_error("the launch built no such module");
  return *found;
}

}  // namespace testing_support
