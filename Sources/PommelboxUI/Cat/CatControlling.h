#pragma once
// How the app drives the desktop cat, and what the cat's own menu asks of
// the app. The app knows the cat only through CatControlling; NoCat is the
// one that does nothing, for where no cat may appear.

#include <functional>
#include <string>

namespace pommelbox {

struct CatActions {
  std::function<void()> openSettings;  // the settings window, on the tab it showed last
  std::function<void()> toggleKeepAwake;
  std::function<void()> toggleFocus;
};

class CatControlling {
 public:
  virtual ~CatControlling() = default;

  virtual const CatActions& actions() const = 0;
  virtual void setActions(CatActions actions) = 0;
  // Begins observing the system; shows the cat when it may be shown.
  virtual void start() = 0;
  // Saves the position, stops everything, closes the panel.
  virtual void stop() = 0;
  // Some cat setting changed: whether the cat is shown is decided again.
  virtual void settingsChanged() = 0;
  virtual void setFocusActive(bool active) = 0;
  virtual void setKeepingAwake(bool awake) = 0;
  // The input source's short label, shown as a badge for a moment.
  virtual void updateInputLanguage(const std::string& label) = 0;
  // Forgets the saved position; the cat goes back to its default place.
  virtual void resetPosition() = 0;
};

class NoCat final : public CatControlling {
 public:
  const CatActions& actions() const override { return actions_; }
  void setActions(CatActions actions) override { actions_ = std::move(actions); }
  void start() override {}
  void stop() override {}
  void settingsChanged() override {}
  void setFocusActive(bool) override {}
  void setKeepingAwake(bool) override {}
  void updateInputLanguage(const std::string&) override {}
  void resetPosition() override {}

 private:
  CatActions actions_;
};

}  // namespace pommelbox
