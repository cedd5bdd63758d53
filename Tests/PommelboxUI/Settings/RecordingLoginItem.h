#pragma once
// A login item that writes what it is asked into a test's call log and
// reports what the test sets, for the shell's preferences.

#include <stdexcept>
#include <string>
#include <vector>

#include "PommelboxUI/Settings/LoginItemControlling.h"

namespace pommelbox::models_test {

class RecordingLoginItem final : public LoginItemControlling {
 public:
  explicit RecordingLoginItem(std::vector<std::string>& calls) : calls_(calls) {}
  LoginItemStatus status() const override { return current; }
  void setEnabled(bool enabled) override {
    calls_.push_back(enabled ? "login.enable" : "login.disable");
    if (refuse) throw std::runtime_error("refused");
    current = enabled ? statusWhenEnabled : LoginItemStatus::disabled;
  }

  LoginItemStatus current = LoginItemStatus::disabled;
  LoginItemStatus statusWhenEnabled = LoginItemStatus::enabled;
  bool refuse = false;

 private:
  std::vector<std::string>& calls_;
};

}  // namespace pommelbox::models_test
