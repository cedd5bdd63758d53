#pragma once
// The app's switch for using the top row of keys as standard function keys:
// it reads and changes the Mac's function-key mode and, while that mode is
// standard, has external keyboards remapped to send F1 to F12 as well.
//
//   auto fn = std::make_shared<FunctionKeysSetting>(mode, remapper);
//   fn->set(!fn->standard());       // the menu's function-keys row
//
// Being made reads the mode and, when it can be read, brings the external
// keyboards in line with it (keyboards remapped in an earlier run are reset
// when it is not standard). Every set writes the mode, even to the value it
// has, and a successful one runs a pass of the remapper.
//
// Main thread only.

#include <memory>

#include "Platform/Foundation/Published.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysControlling.h"

namespace pommelbox {

class ExternalKeyboardRemapping;
class FunctionKeyModeControlling;

class FunctionKeysSetting final : public platform::ObservableObject, public FunctionKeysControlling {
 public:
  FunctionKeysSetting(std::shared_ptr<FunctionKeyModeControlling> service,
                      std::shared_ptr<ExternalKeyboardRemapping> remapper);
  // Keeps nothing: a mode that can never be read or set, no keyboard remapped.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<FunctionKeysSetting> ephemeral();

  // The top row sends F1, F2…
  bool standard() const override { return standard_.get(); }
  // The mode could be read by the last refresh, or the last set succeeded.
  bool available() const { return available_.get(); }
  // The last set failed.
  bool failed() const { return failed_.get(); }

  void set(bool standard) override;
  // Reads the mode again; an unreadable one keeps `standard` as it was.
  void refresh();

 private:
  platform::Published<bool> standard_{this, false};
  platform::Published<bool> available_{this, true};
  platform::Published<bool> failed_{this, false};
  std::shared_ptr<FunctionKeyModeControlling> service_;
  std::shared_ptr<ExternalKeyboardRemapping> remapper_;
};

}  // namespace pommelbox
