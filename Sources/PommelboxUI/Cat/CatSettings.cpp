#include "PommelboxUI/Cat/CatSettings.h"

#include <cmath>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"

namespace pommelbox {

std::optional<CatSize> catSizeFromRaw(std::int64_t raw) {
  for (CatSize size : allCatSizes)
    if (rawValue(size) == raw) return size;
  return std::nullopt;
}

namespace {

// Switches that default to on: a missing key must not read as off, and a
// value of a foreign kind (a text, a 2) is treated as never set.
bool switchOn(const platform::DefaultsDomain& defaults, const char* key) {
  const std::optional<platform::PlistValue> value = defaults.object(key);
  if (!value) return true;
  if (const std::optional<bool> b = value->boolValue()) return *b;
  if (const std::optional<double> n = value->numberValue()) {
    if (*n == 0) return false;
    if (*n == 1) return true;
  }
  return true;
}

CatSize storedSize(const platform::DefaultsDomain& defaults) {
  // 128 and anything unknown are the normal size alike.
  return catSizeFromRaw(defaults.integer(CatSettings::sizeKey)).value_or(CatSize::normal);
}

}  // namespace

CatSettings::CatSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : defaults_(std::move(defaults)),
      enabled_(this, defaults_->boolean(enabledKey)),
      showBadge_(this, switchOn(*defaults_, showBadgeKey)),
      hideDuringFocus_(this, switchOn(*defaults_, hideDuringFocusKey)),
      hourlyChime_(this, switchOn(*defaults_, hourlyChimeKey)),
      catSize_(this, storedSize(*defaults_)) {}

std::shared_ptr<CatSettings> CatSettings::ephemeral() {
  // In memory, so a sample model can never write into the user's settings.
  return std::make_shared<CatSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.cat.ephemeral." + platform::Uuid::random().string()));
}

template <class T>
void CatSettings::assign(platform::Published<T>& field, T value) {
  // Published stays quiet about an equal value, but the cat's observers
  // treat every setter call as a change (a menu re-choosing the same size
  // still re-lays the panel out).
  if (field.get() == value) objectWillChange().send();
  field.set(value);
}

void CatSettings::setEnabled(bool enabled) {
  assign(enabled_, enabled);
  defaults_->set(enabledKey, platform::PlistValue(enabled));
}

void CatSettings::setShowBadge(bool show) {
  assign(showBadge_, show);
  defaults_->set(showBadgeKey, platform::PlistValue(show));
}

void CatSettings::setHideDuringFocus(bool hide) {
  assign(hideDuringFocus_, hide);
  defaults_->set(hideDuringFocusKey, platform::PlistValue(hide));
}

void CatSettings::setHourlyChime(bool chime) {
  assign(hourlyChime_, chime);
  defaults_->set(hourlyChimeKey, platform::PlistValue(chime));
}

void CatSettings::setCatSize(CatSize size) {
  assign(catSize_, size);
  defaults_->set(sizeKey, platform::PlistValue(rawValue(size)));
}

std::optional<CatPoint> CatSettings::savedOrigin() const {
  if (!defaults_->object(xKey) || !defaults_->object(yKey)) return std::nullopt;
  const double x = defaults_->real(xKey);
  const double y = defaults_->real(yKey);
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return CatPoint{x, y};
}

void CatSettings::saveOrigin(CatPoint origin) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
  defaults_->set(xKey, platform::PlistValue(origin.x));
  defaults_->set(yKey, platform::PlistValue(origin.y));
}

void CatSettings::clearOrigin() {
  defaults_->remove(xKey);
  defaults_->remove(yKey);
}

}  // namespace pommelbox
