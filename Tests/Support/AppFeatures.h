#pragma once
// The app's feature modules as tests reach them: one found by its type in
// the delegate's list, and a LaunchOptions::aroundPhases that records every
// call the app's phases make of a module, for the order of the launch, the
// retry and the quit.
//
//   auto calls = std::make_shared<std::vector<std::string>>();
//   LaunchOptions launch{.aroundPhases = testing_support::recordPhasesInto(calls)};
//   ...  // launch, quit
//   EXPECT_EQ(*calls, (std::vector<std::string>{"audio start", ..., "engine stop"}));
//   testing_support::feature<SearchFeature>(*delegate).service();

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

using CallLog = std::shared_ptr<std::vector<std::string>>;

// Notes "<name> <call>" before each call is made.
inline pommelbox::AroundPhase recordPhasesInto(CallLog log) {
  return [log = std::move(log)](const pommelbox::AppFeature& module, std::string_view call,
                                const std::function<void()>& make) {
    log->push_back(std::string(module.name()) + " " + std::string(call));
    make();
  };
}

// The names of `features`, in their order.
inline std::vector<std::string> namesOf(const pommelbox::AppFeatureList& features) {
  std::vector<std::string> names;
  for (const auto& feature : features) names.emplace_back(feature->name());
  return names;
}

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
