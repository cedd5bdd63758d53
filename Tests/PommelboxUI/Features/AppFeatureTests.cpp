// The order of the app's phases over a list of modules: by each phase's
// own steps, build order where steps tie, flush before stop within a module,
// no call for a module that names no step.

#include "PommelboxUI/Features/AppFeature.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pommelbox {
namespace {

// Records "name call" into a vector shared by all features, so one list shows the order in which a
// phase reaches every module.
class NotingFeature final : public AppFeature {
 public:
  NotingFeature(std::string name, Steps steps, std::vector<std::string>& calls)
      : name_(std::move(name)), steps_(steps), calls_(calls) {}
  std::string_view name() const override { return name_; }
  Steps steps() const override { return steps_; }
  void start() override { note("start"); }
  void retryIfPermitted() override { note("retry"); }
  void flush() override { note("flush"); }
  void stop() override { note("stop"); }

 private:
  void note(const char* call) { calls_.push_back(name_ + " " + call); }
  std::string name_;
  Steps steps_;
  std::vector<std::string>& calls_;
};

// Start order is beforeRules, switching, afterRules, then anyOrder. Notes and search tie on
// afterRules and keep build order. Idle names no step and is never called.
TEST(AppFeature, EachPhaseGoesByItsOwnStepsThenByBuildOrder) {
  std::vector<std::string> calls;
  // In build order.
  const AppFeatureList features = {
      std::make_shared<NotingFeature>(
          "switching", AppFeature::Steps{StartStep::switching, RetryStep::switching, std::nullopt, QuitStep::engine},
          calls),
      std::make_shared<NotingFeature>("idle", AppFeature::Steps{}, calls),
      std::make_shared<NotingFeature>(
          "notes", AppFeature::Steps{StartStep::afterRules, std::nullopt, QuitStep::pendingSaves, QuitStep::clipboard},
          calls),
      std::make_shared<NotingFeature>(
          "history", AppFeature::Steps{.start = StartStep::beforeRules, .flush = QuitStep::pendingSaves}, calls),
      std::make_shared<NotingFeature>(
          "search",
          AppFeature::Steps{StartStep::afterRules, RetryStep::search, std::nullopt, QuitStep::searchFileEvents}, calls),
      std::make_shared<NotingFeature>(
          "cat",
          AppFeature::Steps{.start = StartStep::anyOrder, .flush = QuitStep::anyOrder, .stop = QuitStep::anyOrder},
          calls),
  };
  // Each entry pairs a phase function with the exact calls it must make over `features`.
  const struct {
    void (*phase)(const AppFeatureList&);
    std::vector<std::string> calls;
  } cases[] = {
      {startFeatures, {"history start", "switching start", "notes start", "search start", "cat start"}},
      {retryFeatures, {"search retry", "switching retry"}},
      {quitFeatures,
       {"cat flush", "cat stop", "search stop", "notes flush", "history flush", "notes stop", "switching stop"}},
  };
  for (const auto& c : cases) {
    // Cleared for each phase so that only that phase's calls are compared.
    calls.clear();
    c.phase(features);
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
}  // namespace pommelbox
