#pragma once
// The three small views through which the user sees and drives the update
// controller: the status row with its Check button (About pane), the banner
// that announces an available release and the automatic-check row with its
// hint (General pane); the update check's module puts them in those panes'
// slots. Each rebuilds whenever the controller publishes; none keeps
// anything of its own.

#include <memory>

#include "Platform/Views/Component.h"

namespace pommelbox {

class UpdateController;

// Check, then what the last check found.
class UpdateStatusRow final : public platform::views::Component {
 public:
  explicit UpdateStatusRow(std::shared_ptr<UpdateController> updates);
  platform::views::View body() override;

 private:
  std::shared_ptr<UpdateController> updates_;
};

// A card while a release is available; nothing, taking no room, otherwise.
class UpdateBanner final : public platform::views::Component {
 public:
  explicit UpdateBanner(std::shared_ptr<UpdateController> updates);
  platform::views::View body() override;

 private:
  std::shared_ptr<UpdateController> updates_;
};

// The automatic-check switch.
class UpdateAutoRow final : public platform::views::Component {
 public:
  explicit UpdateAutoRow(std::shared_ptr<UpdateController> updates);
  platform::views::View body() override;

 private:
  std::shared_ptr<UpdateController> updates_;
};

// The automatic-check switch with the hint on how often checks run below it.
platform::views::View UpdateAutoCheck(std::shared_ptr<UpdateController> updates);

}  // namespace pommelbox
