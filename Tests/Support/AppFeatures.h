#pragma once
// The app's feature modules as tests reach them: one found by its type in
// the delegate's list, and wrappers around a module for
// AppDelegate::Launch::decorate, such as one that records every call the
// app makes of it, for the order of the launch, the retry and the quit.
//
//   auto calls = std::make_shared<std::vector<std::string>>();
//   AppDelegate::Launch launch{.decorate = testing_support::RecordingFeature::recordInto(calls)};
//   ...  // launch, quit
//   EXPECT_EQ(*calls, (std::vector<std::string>{"engine built", ..., "engine stop"}));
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

// Passes every call on to the module it wraps, through around().
class FeatureDecorator : public pommelbox::AppFeature {
 public:
  explicit FeatureDecorator(std::shared_ptr<pommelbox::AppFeature> inner) : inner_(std::move(inner)) {}

  const std::shared_ptr<pommelbox::AppFeature>& inner() const { return inner_; }

  std::string_view name() const override { return inner_->name(); }
  Steps steps() const override { return inner_->steps(); }
  // Questions, not calls of the app's phases: passed on as they are.
  void addPaneParts(pommelbox::PaneParts& parts) const override { inner_->addPaneParts(parts); }
  pommelbox::PaneTable panes(const pommelbox::PaneParts& parts) const override { return inner_->panes(parts); }
  void start() override {
    around("start", [&] { inner_->start(); });
  }
  void retryIfPermitted() override {
    around("retry", [&] { inner_->retryIfPermitted(); });
  }
  void flush() override {
    around("flush", [&] { inner_->flush(); });
  }
  void stop() override {
    around("stop", [&] { inner_->stop(); });
  }

 protected:
  // `call` names the call of the app; `proceed` makes it of the module.
  virtual void around(std::string_view call, const std::function<void()>& proceed) = 0;

 private:
  std::shared_ptr<pommelbox::AppFeature> inner_;
};

using CallLog = std::shared_ptr<std::vector<std::string>>;

// Notes "<name> <call>" before passing the call on.
class RecordingFeature final : public FeatureDecorator {
 public:
  RecordingFeature(std::shared_ptr<pommelbox::AppFeature> inner, CallLog log)
      : FeatureDecorator(std::move(inner)), log_(std::move(log)) {}

  // For AppDelegate::Launch::decorate: wraps each module, noting
  // "<name> built" as it joins the list.
  static std::function<std::shared_ptr<pommelbox::AppFeature>(std::shared_ptr<pommelbox::AppFeature>)> recordInto(
      CallLog log) {
    return [log](std::shared_ptr<pommelbox::AppFeature> feature) -> std::shared_ptr<pommelbox::AppFeature> {
      log->push_back(std::string(feature->name()) + " built");
      return std::make_shared<RecordingFeature>(std::move(feature), log);
    };
  }

 private:
  void around(std::string_view call, const std::function<void()>& proceed) override {
    log_->push_back(std::string(name()) + " " + std::string(call));
    proceed();
  }

  CallLog log_;
};

// The module of that type in the delegate's list, also inside wrappers;
// null when the launch built none.
template <class Feature>
std::shared_ptr<Feature> findFeature(const pommelbox::AppDelegate& delegate) {
  for (std::shared_ptr<pommelbox::AppFeature> feature : delegate.features()) {
    while (const auto decorator = std::dynamic_pointer_cast<FeatureDecorator>(feature)) feature = decorator->inner();
    if (auto found = std::dynamic_pointer_cast<Feature>(feature)) return found;
  }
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
