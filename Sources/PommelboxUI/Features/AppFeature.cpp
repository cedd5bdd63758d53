/*
 * Runs the app's phases over the feature list: each phase collects one call for each module that
 * names a step in it, then runs the calls sorted by step. The pane helpers ask every module, in
 * list order, first for its pane parts and then for its panes.
 */
#include "PommelboxUI/Features/AppFeature.h"

#include <algorithm>

#include "Platform/Foundation/MainThread.h"

namespace pommelbox {

namespace {

struct Call {
  int step = 0;
  AppFeature* feature = nullptr;
  void (AppFeature::*member)() = nullptr;
};

// By step; a stable sort keeps build order, and flush before stop, within one.
void runInOrder(std::vector<Call> calls) {
  // Example: start steps afterRules (2), anyOrder (5), afterRules (2) run as the first call, then
  // the third, then the second.
  std::stable_sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) { return a.step < b.step; });
  for (const Call& call : calls) (call.feature->*call.member)();
}

template <class Step>
void add(std::vector<Call>& calls, AppFeature& feature, const std::optional<Step>& step, void (AppFeature::*member)()) {
  // A module that names no step for this phase adds no call, so its member never runs in that
  // phase.
  if (step) calls.push_back({static_cast<int>(*step), &feature, member});
}

}  // namespace

PaneParts panePartsOf(const AppFeatureList& features) {
  PaneParts parts;
  for (const auto& feature : features) feature->addPaneParts(parts);
  return parts;
}

PaneTable panesOf(const AppFeatureList& features, const PaneParts& parts) {
  PaneTable table;
  for (const auto& feature : features) table.add(feature->panes(parts));
  return table;
}

void startFeatures(const AppFeatureList& features) {
  platform::assertMainThread("startFeatures");
  std::vector<Call> calls;
  for (const auto& feature : features) add(calls, *feature, feature->steps().start, &AppFeature::start);
  runInOrder(std::move(calls));
}

void retryFeatures(const AppFeatureList& features) {
  platform::assertMainThread("retryFeatures");
  std::vector<Call> calls;
  for (const auto& feature : features) add(calls, *feature, feature->steps().retry, &AppFeature::retryIfPermitted);
  runInOrder(std::move(calls));
}

void quitFeatures(const AppFeatureList& features) {
  platform::assertMainThread("quitFeatures");
  std::vector<Call> calls;
  for (const auto& feature : features) {
    const AppFeature::Steps steps = feature->steps();
    // For each module, flush is added before stop, so at an equal step the stable sort keeps the
    // flush first.
    add(calls, *feature, steps.flush, &AppFeature::flush);
    add(calls, *feature, steps.stop, &AppFeature::stop);
  }
  runInOrder(std::move(calls));
}

}  // namespace pommelbox
