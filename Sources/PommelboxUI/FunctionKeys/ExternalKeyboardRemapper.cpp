/*
 * Runs the hidutil utility, with the arguments ExternalFunctionKeys gives for a keyboard's
 * profile, to apply or undo that profile on attached external keyboards. It keeps a record in the
 * defaults of the keyboards it applied. Enabling opens a HID manager, which reports each keyboard
 * as it matches. A keyboard with a profile joins keyboards_, and after settleDelay every keyboard
 * is applied again. applyAll() applies the known keyboards when enabled, or undoes every recorded
 * one when disabled, then writes the record back. Every run of the tool goes to the tool queue.
 */
#include "PommelboxUI/FunctionKeys/ExternalKeyboardRemapper.h"

#include <charconv>
#include <limits>
#include <optional>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDManager.h"
#include "PommelboxCore/Pro/HIDUtilRunner.h"

namespace pommelbox {

namespace {

using platform::PlistValue;

// Narrows a plist integer to int. A value that is not an integer, or lies outside int's range,
// gives none rather than a truncated number.
std::optional<int> wholeNumber(const PlistValue& value) {
  const std::optional<std::int64_t> number = value.integerValue();
  if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*number);
}

std::optional<int> integerProperty(const platform::HIDDevice& device, const char* name) {
  const std::optional<PlistValue> value = device.property(name);
  if (!value) return std::nullopt;
  return wholeNumber(*value);
}

std::optional<std::string> textProperty(const platform::HIDDevice& device, const char* name) {
  const std::optional<PlistValue> value = device.property(name);
  // Only a text value counts; a number stored under the name gives none.
  if (!value || value->text() == nullptr) return std::nullopt;
  return *value->text();
}

std::optional<int> parseDecimal(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one int: "12a", "" and "+5" give none, and "-3" gives -3.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The ids a "<vendor>:<product>" key names.
std::optional<std::pair<int, int>> idsFromKey(std::string_view key) {
  // "1452:591" gives (1452, 591). A key without a colon gives none, and so does "1:2:3", as "2:3"
  // is not wholly a number.
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto vendor = parseDecimal(key.substr(0, colon));
  const auto product = parseDecimal(key.substr(colon + 1));
  if (!vendor || !product) return std::nullopt;
  return std::pair{*vendor, *product};
}

}  // namespace

HIDUtilKeyboardRemapper::HIDUtilKeyboardRemapper(Dependencies dependencies) : deps_(std::move(dependencies)) {
  // When no queue is given, one is made under queueLabel, since run() always dispatches onto this
  // queue.
  if (!deps_.toolQueue) deps_.toolQueue = std::make_shared<platform::DispatchQueue>(queueLabel);
}

HIDUtilKeyboardRemapper::~HIDUtilKeyboardRemapper() = default;

std::string HIDUtilKeyboardRemapper::keyboardKey(int vendorID, int productID) {
  return std::to_string(vendorID) + ":" + std::to_string(productID);
}

void HIDUtilKeyboardRemapper::setEnabled(bool enabled) {
  // The flag is set first because applyAll() reads it to choose between applying and undoing.
  enabled_ = enabled;
  watchConnections();
  applyAll();
}

void HIDUtilKeyboardRemapper::watchConnections() {
  // The manager is made once per object. Disabling leaves it open; matches then only register
  // devices, since the delayed apply checks enabled_.
  if (manager_) return;
  manager_ = std::make_unique<platform::HIDManager>(*deps_.hid);
  // Keyboards of the generic desktop page; built-in ones match too and are
  // sorted out when they register.
  manager_->setDeviceMatching({{"DeviceUsagePage", 1}, {"DeviceUsage", 6}});
  // The callback holds the object weakly, so the manager it owns does not keep it alive. This
  // needs the object to be owned by a shared_ptr; otherwise the weak pointer is empty and no match
  // is handled.
  std::weak_ptr<HIDUtilKeyboardRemapper> weak = weak_from_this();
  manager_->registerDeviceMatchingCallback(
      [weak](platform::IOReturn, const std::shared_ptr<platform::HIDDevice>& device) {
        if (auto self = weak.lock(); self && device) self->deviceMatched(*device);
      });
  manager_->scheduleWithRunLoop(deps_.mainRunLoop, platform::RunLoop::commonModes);
  manager_->open();
}

void HIDUtilKeyboardRemapper::deviceMatched(const platform::HIDDevice& device) {
  registerDevice(device);
  // A keyboard reported again (plugged in anew) has lost its mapping.
  deps_.mainQueue.asyncAfter(settleDelay, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (self && self->enabled_) self->applyAll();
  });
}

void HIDUtilKeyboardRemapper::registerDevice(const platform::HIDDevice& device) {
  const std::optional<int> vendor = integerProperty(device, platform::HIDSystem::propertyVendorID);
  const std::optional<int> product = integerProperty(device, platform::HIDSystem::propertyProductID);
  if (!vendor || !product) return;
  // A device whose Transport is "Virtual" never joins keyboards_, so it is neither applied nor
  // recorded.
  if (textProperty(device, "Transport") == "Virtual") return;
  const std::string name = textProperty(device, platform::HIDSystem::propertyProduct).value_or("Keyboard");
  const std::optional<ExternalKeyboardProfile> profile = ExternalFunctionKeys::profile(*vendor, *product, name);
  if (!profile) return;
  // Keyed by "vendor:product", so two keyboards of one model share one entry, and a reconnect
  // overwrites it.
  keyboards_[keyboardKey(*vendor, *product)] = *profile;
}

HIDUtilKeyboardRemapper::Record HIDUtilKeyboardRemapper::readRecord() const {
  Record record;
  const std::optional<PlistValue> stored = deps_.defaults->object(recordKey);
  // When nothing is stored, or the value is not a dictionary, the record is empty and nothing is
  // undone.
  if (!stored || stored->dictionary() == nullptr) return record;
  for (const auto& [key, value] : *stored->dictionary()) {
    // A damaged entry costs only itself: the keyboards recorded beside it
    // must still be reset.
    const PlistValue::Array* numbers = value.array();
    if (numbers == nullptr) continue;
    std::vector<int> ids;
    bool whole = true;
    for (const PlistValue& n : *numbers) {
      const std::optional<int> id = wholeNumber(n);
      if (!id) {
        whole = false;
        break;
      }
      ids.push_back(*id);
    }
    if (!whole) continue;
    // Entries store [vendor, product], and numbers past the first two are ignored. With fewer than
    // two numbers, the ids come from the key: key "1452:591" with [] gives (1452, 591).
    if (ids.size() >= 2) {
      record[key] = {ids[0], ids[1]};
    } else if (const auto fromKey = idsFromKey(key)) {
      record[key] = *fromKey;
    }
  }
  return record;
}

void HIDUtilKeyboardRemapper::writeRecord(const Record& record) {
  PlistValue::Dictionary dictionary;
  for (const auto& [key, ids] : record) {
    // Each entry is written as [vendor, product], the form readRecord() reads first.
    dictionary[key] = PlistValue(PlistValue::Array{PlistValue(ids.first), PlistValue(ids.second)});
  }
  (void)deps_.defaults->set(recordKey, PlistValue(std::move(dictionary)));
}

void HIDUtilKeyboardRemapper::applyAll() {
  // Starts from the stored record, so keyboards applied in an earlier run and not attached now
  // stay recorded until disabling undoes them.
  Record record = readRecord();
  if (enabled_) {
    for (const auto& [key, profile] : keyboards_) {
      run(profile, true);
      record[key] = {profile.vendorID, profile.productID};
    }
  } else {
    for (const auto& [key, ids] : record) {
      // The profile is built from the record alone, its key and ids, so keyboards that are not
      // attached now are undone too.
      run(ExternalKeyboardProfile{key, ids.first, ids.second, {}}, false);
    }
    // Once every recorded keyboard is undone, nothing is left to undo at the next disable.
    record.clear();
  }
  writeRecord(record);
}

void HIDUtilKeyboardRemapper::run(const ExternalKeyboardProfile& profile, bool enabled) {
  auto arguments = ExternalFunctionKeys::hidutilArguments(profile, enabled);
  // Without a matching text the utility would act on every keyboard.
  if (!arguments) return;
  // The runner and the arguments are captured by value. The tool runs later on the tool queue, so
  // applyAll() returns before the tool finishes.
  deps_.toolQueue->async([runner = deps_.runner, arguments = std::move(*arguments)] { runner->run(arguments); });
}

}  // namespace pommelbox
