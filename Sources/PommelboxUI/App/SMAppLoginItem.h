#pragma once
// The app's own login item through the system's login-item service.

#include <memory>

#include "PommelboxUI/Settings/LoginItemControlling.h"

namespace platform {
class LoginItem;
}

namespace pommelbox {

class SMAppLoginItem final : public LoginItemControlling {
 public:
  explicit SMAppLoginItem(std::shared_ptr<platform::LoginItem> item);

  LoginItemStatus status() const override;
  // Throws platform::LoginItem::Error.
  void setEnabled(bool enabled) override;

 private:
  std::shared_ptr<platform::LoginItem> item_;
};

}  // namespace pommelbox
