#pragma once
// Whether the system's secure event input is on (a focused password field
// turns it on). Asked afresh at every read; nothing is cached. Throws nothing.

#include <memory>

namespace platform {
class EventSystem;
}

namespace pommelbox {

class SecureInputProviding {
 public:
  virtual ~SecureInputProviding() = default;
  virtual bool isEnabled() const = 0;
};

class SystemSecureInput final : public SecureInputProviding {
 public:
  explicit SystemSecureInput(std::shared_ptr<const platform::EventSystem> system);
  bool isEnabled() const override;

 private:
  std::shared_ptr<const platform::EventSystem> system_;
};

}  // namespace pommelbox
