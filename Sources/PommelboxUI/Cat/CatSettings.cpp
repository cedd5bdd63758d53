#include "PommelboxUI/Cat/CatSettings.h"

#include <cmath>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Uuid.h"

namespace pommelbox {

std::optional<CatSize> catSizeFromRaw(std::int64_t raw) {
  for (CatSize size : allCatSizes)
    if (rawValue(size) == raw) return size;
  return std::nullopt;
}

namespace {

const platform::Logger& catSettingsLog() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "Cat"};
  return log;
}

// Switches that default to on: a missing key must not read as off, and a
// value of a foreign kind (a text, a 2) is treated as never set.
platform::SettingDefinition<bool> switchDefaultingToOn(const char* key) {
  return {.key = key,
          .defaultValue = true,
          .decode = [](const platform::PlistValue& value) -> std::optional<bool> {
            if (const std::optional<bool> b = value.boolValue()) return *b;
            if (const std::optional<double> n = value.numberValue()) {
              if (*n == 0) return false;
              if (*n == 1) return true;
            }
            return std::nullopt;
          },
          .announcesRepeats = true};
}

platform::SettingDefinition<CatSize> sizeSetting() {
  return {
      .key = CatSettings::sizeKey,
      .defaultValue = CatSize::normal,
      // 128 and anything unknown are the normal size alike.
      .decode =
          [](const platform::PlistValue& value) { return catSizeFromRaw(platform::DefaultsDomain::integerOf(value)); },
      .encode = [](const CatSize& size) { return platform::PlistValue(rawValue(size)); },
      .announcesRepeats = true};
}

}  // namespace

CatSettings::CatSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : enabled(this, defaults, {.key = enabledKey, .announcesRepeats = true}),
      showBadge(this, defaults, switchDefaultingToOn(showBadgeKey)),
      hideDuringFocus(this, defaults, switchDefaultingToOn(hideDuringFocusKey)),
      hourlyChime(this, defaults, switchDefaultingToOn(hourlyChimeKey)),
      catSize(this, defaults, sizeSetting()),
      defaults_(std::move(defaults)) {}

std::shared_ptr<CatSettings> CatSettings::ephemeral() {
  // In memory, so a sample model can never write into the user's settings.
  return std::make_shared<CatSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.cat.ephemeral." + platform::Uuid::random().string()));
}

void CatSettings::setEnabled(bool on) { enabled.set(on); }

void CatSettings::setShowBadge(bool show) { showBadge.set(show); }

void CatSettings::setHideDuringFocus(bool hide) { hideDuringFocus.set(hide); }

void CatSettings::setHourlyChime(bool chime) { hourlyChime.set(chime); }

void CatSettings::setCatSize(CatSize size) { catSize.set(size); }

std::optional<CatPoint> CatSettings::savedOrigin() const {
  if (!defaults_->object(xKey) || !defaults_->object(yKey)) return std::nullopt;
  const double x = defaults_->real(xKey);
  const double y = defaults_->real(yKey);
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return CatPoint{x, y};
}

void CatSettings::saveOrigin(CatPoint origin) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
  const std::optional<platform::PlistValue> previousX = defaults_->object(xKey);
  if (!defaults_->set(xKey, platform::PlistValue(origin.x))) {
    catSettingsLog().error("cannot store the cat's position; it keeps the previous one");
    return;
  }
  if (defaults_->set(yKey, platform::PlistValue(origin.y))) return;
  // Half a position would put the cat where it never was: put x back.
  const bool restored = previousX ? defaults_->set(xKey, *previousX) : defaults_->remove(xKey);
  catSettingsLog().error("cannot store the cat's position; {}",
                         {platform::pub(restored ? "it keeps the previous one" : "it may be off by its x")});
}

void CatSettings::clearOrigin() {
  // Without x no origin is read, so a failure after it is removed still clears.
  if (!defaults_->remove(xKey) || !defaults_->remove(yKey)) {
    catSettingsLog().error("cannot clear the cat's stored position");
  }
}

}  // namespace pommelbox
