/*
 * Keeps the Back/Forward switch in the defaults and makes the tap follow it. Construction and
 * setEnabled both end in refresh(), which starts the tap while on and records a failed start as
 * needing Accessibility, or stops the tap while off.
 */
#include "PommelboxUI/MouseButtons/MouseButtonsSetting.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"

namespace pommelbox {

MouseButtonsSetting::MouseButtonsSetting(std::shared_ptr<MouseButtonTapControlling> tap,
                                         std::shared_ptr<platform::DefaultsDomain> defaults)
    : tap_(std::move(tap)),
      enabled_(this, std::move(defaults),
               {.key = enabledKey, .decode = [](const platform::PlistValue& value) { return value.boolValue(); }}) {
  refresh();
}

std::shared_ptr<MouseButtonsSetting> MouseButtonsSetting::ephemeral() {
  // A fresh UUID in the domain name gives each ephemeral setting a defaults domain of its own.
  return std::make_shared<MouseButtonsSetting>(
      std::make_shared<NoMouseButtonTap>(),
      platform::DefaultsDomain::ephemeral("pommelbox.mousebuttons.ephemeral." + platform::newUuidString()));
}

void MouseButtonsSetting::setEnabled(bool enabled) {
  enabled_.set(enabled);
  refresh();
}

void MouseButtonsSetting::refresh() {
  if (enabled()) {
    // start() answering false is taken as the missing permission; the next refresh tries again.
    needsAccessibility_.set(!tap_->start());
  } else {
    tap_->stop();
    needsAccessibility_.set(false);
  }
}

}  // namespace pommelbox
