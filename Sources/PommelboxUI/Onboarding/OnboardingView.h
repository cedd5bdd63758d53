#pragma once
// The first-run onboarding's page, 560 × 460: a header with the step
// indicator and "step n of m", the current step's view, and a footer with
// Skip, Back and Next (or Finish). It keeps nothing of its own: it reads
// the onboarding model (and through it what the steps show of the app and
// its input method), which it observes, and its controls call their
// operations. Closing the window is `onFinish`'s job, called after Finish
// and after Skip.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Views/Component.h"

namespace pommelbox {

class OnboardingModel;

class OnboardingView final : public platform::views::Component {
 public:
  static constexpr double width = 560;
  static constexpr double height = 460;

  OnboardingView(std::shared_ptr<OnboardingModel> model, std::function<void()> onFinish);
  platform::views::View body() override;

  // The messages of the model's rule issues, in its order.
  std::vector<std::string> issueMessages() const;

 private:
  platform::views::View header() const;
  platform::views::View content() const;
  platform::views::View footer() const;

  platform::views::View keyStep() const;
  platform::views::View sourcesStep() const;
  platform::views::View permissionStep() const;
  platform::views::View testStep() const;
  platform::views::View imeStep() const;
  platform::views::View sourcePicker(std::string title, bool sourceA) const;

  std::shared_ptr<OnboardingModel> model_;
  std::function<void()> onFinish_;
};

}  // namespace pommelbox
