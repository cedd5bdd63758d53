#include "PommelboxUI/Cat/CatSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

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

// The defaults domain's loose reading of a real: a number, a Boolean as 0 or
// 1, a text that is a whole number with blanks around it; anything else is 0.
double coordinateOf(const platform::PlistValue& value) {
  if (const std::optional<double> number = value.numberValue()) return *number;
  if (const std::optional<bool> flag = value.boolValue()) return *flag ? 1 : 0;
  const std::string* text = value.text();
  if (text == nullptr) return 0;
  std::string_view t = *text;
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  if (t.starts_with('+')) t.remove_prefix(1);
  double parsed = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), parsed);
  return !t.empty() && error == std::errc() && end == t.data() + t.size() ? parsed : 0;
}

platform::SettingDefinition<std::optional<double>> coordinateSetting(const char* key) {
  return {.key = key,
          .decode = [](const platform::PlistValue& value) -> std::optional<std::optional<double>> {
            return std::optional<double>(coordinateOf(value));
          },
          .encode = [](const std::optional<double>& coordinate) -> std::optional<platform::PlistValue> {
            if (!coordinate) return std::nullopt;
            return platform::PlistValue(*coordinate);
          }};
}

}  // namespace

CatSettings::CatSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : enabled(this, defaults, {.key = enabledKey, .announcesRepeats = true}),
      showBadge(this, defaults, switchDefaultingToOn(showBadgeKey)),
      hideDuringFocus(this, defaults, switchDefaultingToOn(hideDuringFocusKey)),
      hourlyChime(this, defaults, switchDefaultingToOn(hourlyChimeKey)),
      catSize(this, defaults, sizeSetting()),
      originX(nullptr, defaults, coordinateSetting(xKey)),
      originY(nullptr, std::move(defaults), coordinateSetting(yKey)) {}

std::shared_ptr<CatSettings> CatSettings::ephemeral() {
  // In memory, so it can never write into the user's settings.
  return std::make_shared<CatSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.cat.ephemeral." + platform::Uuid::random().string()));
}

void CatSettings::setEnabled(bool on) { enabled.set(on); }

void CatSettings::setShowBadge(bool show) { showBadge.set(show); }

void CatSettings::setHideDuringFocus(bool hide) { hideDuringFocus.set(hide); }

void CatSettings::setHourlyChime(bool chime) { hourlyChime.set(chime); }

void CatSettings::setCatSize(CatSize size) { catSize.set(size); }

std::optional<CatPoint> CatSettings::savedOrigin() const {
  const std::optional<double>& x = originX();
  const std::optional<double>& y = originY();
  if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
  return CatPoint{*x, *y};
}

void CatSettings::saveOrigin(CatPoint origin) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
  const std::optional<double> previousX = originX();
  if (!originX.set(origin.x)) {
    catSettingsLog().error("cannot store the cat's position; it keeps the previous one");
    return;
  }
  if (originY.set(origin.y)) return;
  // Half a position would put the cat where it never was: put x back.
  const bool restored = originX.set(previousX);
  catSettingsLog().error("cannot store the cat's position; {}",
                         {platform::pub(restored ? "it keeps the previous one" : "it may be off by its x")});
}

void CatSettings::clearOrigin() {
  // Without x no origin is read, so a failure after it is removed still clears.
  if (!originX.set(std::nullopt) || !originY.set(std::nullopt)) {
    catSettingsLog().error("cannot clear the cat's stored position");
  }
}

}  // namespace pommelbox
