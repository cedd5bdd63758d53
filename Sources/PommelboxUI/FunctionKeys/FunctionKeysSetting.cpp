/*
 * Keeps three published flags in step with a mode service, and drives a remapper pass after each
 * successful change.
 */
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"

#include "PommelboxUI/FunctionKeys/ExternalKeyboardRemapper.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"

namespace pommelbox {

FunctionKeysSetting::FunctionKeysSetting(std::shared_ptr<FunctionKeyModeControlling> service,
                                         std::shared_ptr<ExternalKeyboardRemapping> remapper)
    : service_(std::move(service)), remapper_(std::move(remapper)) {
  refresh();
  // An unreadable mode skips the remapper, so external keyboards are left as they were.
  if (available()) remapper_->setEnabled(standard());
}

std::shared_ptr<FunctionKeysSetting> FunctionKeysSetting::ephemeral() {
  return std::make_shared<FunctionKeysSetting>(std::make_shared<NoFunctionKeyMode>(),
                                               std::make_shared<NoExternalKeyboardRemapper>());
}

void FunctionKeysSetting::refresh() {
  // Cleared on every refresh, so a failure notice lasts only until the next read, such as the card
  // appearing again.
  failed_.set(false);
  if (const std::optional<bool> mode = service_->standardFunctionKeys()) {
    standard_.set(*mode);
    available_.set(true);
  } else {
    available_.set(false);
  }
}

void FunctionKeysSetting::set(bool standard) {
  // A refused write changes only failed_; standard_, available_ and the remapper keep their
  // previous state.
  if (!service_->setStandardFunctionKeys(standard)) {
    failed_.set(true);
    return;
  }
  standard_.set(standard);
  failed_.set(false);
  available_.set(true);
  remapper_->setEnabled(standard);
}

}  // namespace pommelbox
