#include "PommelboxUI/Features/AppFeature.h"

#include <algorithm>

#include "Platform/Foundation/MainThread.h"

namespace pommelbox {

namespace {

struct Call {
  int step = 0;
  AppFeature* feature = nullptr;
  std::string_view name;
  void (AppFeature::*member)() = nullptr;
};

// By step; a stable sort keeps build order, and flush before stop, within one.
void runInOrder(std::vector<Call> calls, const AroundPhase& around) {
  std::stable_sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) { return a.step < b.step; });
  for (const Call& call : calls) {
    if (around)
      around(*call.feature, call.name, [&call] { (call.feature->*call.member)(); });
    else
      (call.feature->*call.member)();
  }
}

template <class Step>
void add(std::vector<Call>& calls, AppFeature& feature, const std::optional<Step>& step, std::string_view name,
         void (AppFeature::*member)()) {
  if (step) calls.push_back({static_cast<int>(*step), &feature, name, member});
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

void startFeatures(const AppFeatureList& features, const AroundPhase& around) {
  platform::assertMainThread("startFeatures");
  std::vector<Call> calls;
  for (const auto& feature : features) add(calls, *feature, feature->steps().start, "start", &AppFeature::start);
  runInOrder(std::move(calls), around);
}

void retryFeatures(const AppFeatureList& features, const AroundPhase& around) {
  platform::assertMainThread("retryFeatures");
  std::vector<Call> calls;
  for (const auto& feature : features)
    add(calls, *feature, feature->steps().retry, "retry", &AppFeature::retryIfPermitted);
  runInOrder(std::move(calls), around);
}

void quitFeatures(const AppFeatureList& features, const AroundPhase& around) {
  platform::assertMainThread("quitFeatures");
  std::vector<Call> calls;
  for (const auto& feature : features) {
    const AppFeature::Steps steps = feature->steps();
    add(calls, *feature, steps.flush, "flush", &AppFeature::flush);
    add(calls, *feature, steps.stop, "stop", &AppFeature::stop);
  }
  runInOrder(std::move(calls), around);
}

}  // namespace pommelbox
