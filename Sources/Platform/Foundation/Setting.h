#pragma once
// One user preference kept in a defaults domain: its key, its default, the
// rule that keeps it in range, its value published to observers, and a
// Binding for the control that shows it. Every settings class is made of
// these, one public field per preference:
//
//   class BackupSettings : public platform::ObservableObject {
//    public:
//     explicit BackupSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
//         : enabled(this, defaults, {.key = "backup.enabled"}),
//           keepDays(this, defaults, {.key = "backup.keepDays", .defaultValue = 7,
//                                     .clamp = platform::clampedTo(1, 90)}) {}
//     platform::Setting<bool> enabled;
//     platform::Setting<int> keepDays;
//   };
//
//   settings->keepDays()                        // the value (also .get())
//   settings->keepDays.set(30);                 // announce, then store
//   Toggle(title, settings->enabled.binding())  // a control bound to it
//
// Reading. The key is read once, when the setting is made, and nothing is
// written then: a missing value, or one that `decode` cannot use, gives
// the default; the clamp applies to what was read, but the stored value is
// not repaired. The default lives in the setting, not in the domain's
// registration layer, so other readers of the domain see only what is
// stored.
//
// Writing. set(v) applies the clamp, then `validate` (which may refuse the
// value: nothing changes and set answers false). It takes the value and
// announces it, then stores it under the key, on every call, also when the
// value equals the current one. A value whose `encode` gives none (an
// optional setting set to none) removes the key instead. When the domain refuses the write (a
// read-only view of another domain, a value with no stored form, a file
// that cannot be written), the failure is logged, the domain keeps what its
// file holds, and the setting goes back to the value it held before,
// announced like any change; set answers false.
//
// Announcing. The setting's own subscribers hear of a new value first, then
// the owner's objectWillChange is sent; both come after the value is taken,
// so a synchronous observer reads the new value. An equal value is not
// announced, unless the definition asks for `announcesRepeats`: the owner's
// signal then goes out on every set.
//
// Threads: used on the main thread, like Published (checked, MainThread.h).
// A Binding reads and writes through the setting while it exists; once the
// setting is gone it reads the default and drops what is written.

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Published.h"

namespace platform {

class DefaultsDomain;

// How the kinds most settings hold are stored. Other types give `decode`
// and `encode` in their definition (or use rawTextSetting).
template <class T>
struct SettingCoding;

// The loose Boolean reading of DefaultsDomain::boolean: true, a non-zero
// number, "YES"/"true" in any case or a non-zero number as text.
template <>
struct SettingCoding<bool> {
  static std::optional<bool> decode(const PlistValue& value);
  static PlistValue encode(const bool& value);
};

// Only a stored integer counts (a text, a real or a Boolean is unusable);
// beyond the range of int it saturates, so a clamp still applies.
template <>
struct SettingCoding<int> {
  static std::optional<int> decode(const PlistValue& value);
  static PlistValue encode(const int& value);
};

// A text as it is; a number as its shortest decimal text.
template <>
struct SettingCoding<std::string> {
  static std::optional<std::string> decode(const PlistValue& value);
  static PlistValue encode(const std::string& value);
};

// An array of texts; an array holding anything else is unusable as a whole.
template <>
struct SettingCoding<std::vector<std::string>> {
  static std::optional<std::vector<std::string>> decode(const PlistValue& value);
  static PlistValue encode(const std::vector<std::string>& value);
};

// An optional text: none is no stored value at all (setting it removes the
// key); a stored text, or a number as its text, is the value; any other kind
// reads as the default.
template <>
struct SettingCoding<std::optional<std::string>> {
  static std::optional<std::optional<std::string>> decode(const PlistValue& value);
  static std::optional<PlistValue> encode(const std::optional<std::string>& value);
};

template <class T>
struct SettingDefinition {
  std::string key;
  T defaultValue{};
  // The value a stored object stands for; none when it is unusable.
  std::function<std::optional<T>(const PlistValue&)> decode = &SettingCoding<T>::decode;
  // The stored form of a value; none removes the key.
  std::function<std::optional<PlistValue>(const T&)> encode = &SettingCoding<T>::encode;
  // Keeps a value in range, both when it is read and when it is set.
  std::function<T(T)> clamp;
  // Decides about a value being set, after the clamp: the value to take
  // (it may be a cleaned form of it) or none to refuse it.
  std::function<std::optional<T>(const T&)> validate;
  // Announce every set, even of an equal value (observers that treat each
  // choice as an event); otherwise an equal value is stored but not announced.
  bool announcesRepeats = false;
};

// A clamp to [low, high].
template <class T>
std::function<T(T)> clampedTo(T low, T high) {
  return [low, high](T value) { return std::clamp(value, low, high); };
}

// A value stored as its raw text: `toRaw(value)`, found next to the type,
// writes it, and `fromText` (usually `fromRaw<T>`) reads it back. A text
// that `fromText` does not know, or a value of another kind, reads as the
// default.
template <class T, class FromText>
SettingDefinition<T> rawTextSetting(std::string key, T defaultValue, FromText fromText) {
  auto decode = [fromText](const PlistValue& value) -> std::optional<T> {
    const std::string* text = value.text();
    if (text == nullptr) return std::nullopt;
    return fromText(std::string_view(*text));
  };
  auto encode = [](const T& value) { return PlistValue(std::string(toRaw(value))); };
  return {.key = std::move(key), .defaultValue = std::move(defaultValue), .decode = decode, .encode = encode};
}

namespace detail {

// The untyped half of a setting: its place in the domain.
class SettingStore {
 public:
  SettingStore(std::shared_ptr<DefaultsDomain> defaults, std::string key);
  const std::string& key() const { return key_; }
  std::optional<PlistValue> read() const;
  // Stores the value, or removes the key for none. False, and logged, when
  // the domain refused the change.
  bool write(const std::optional<PlistValue>& value) const;

 private:
  std::shared_ptr<DefaultsDomain> defaults_;
  std::string key_;
};

}  // namespace detail

template <std::equality_comparable T>
class Setting {
 public:
  // `owner` (may be null) hears of every change through its objectWillChange.
  Setting(ObservableObject* owner, std::shared_ptr<DefaultsDomain> defaults, SettingDefinition<T> definition)
      : core_(std::make_shared<Core>(owner, std::move(defaults), std::move(definition))) {}
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

  const std::string& key() const { return core_->store.key(); }
  const T& defaultValue() const { return core_->definition.defaultValue; }

  const T& get() const {
    assertMainThread("Setting::get");
    return core_->value.get();
  }
  const T& operator()() const { return get(); }

  // Clamps, validates, announces, stores. False when the value was refused
  // or could not be stored; the setting then holds what it held before.
  bool set(T value) { return set(*core_, std::move(value)); }

  Subscription subscribe(typename Published<T>::Callback callback, SubscribeOptions options) {
    return core_->value.subscribe(std::move(callback), options);
  }

  Binding<T> binding() const {
    std::weak_ptr<Core> weak = core_;
    return Binding<T>(
        [weak, fallback = defaultValue()] {
          const std::shared_ptr<Core> core = weak.lock();
          return core ? core->value.get() : fallback;
        },
        [weak](T value) {
          if (const std::shared_ptr<Core> core = weak.lock()) set(*core, std::move(value));
        });
  }

 private:
  struct Core {
    Core(ObservableObject* observable, std::shared_ptr<DefaultsDomain> defaults, SettingDefinition<T> rules)
        : store(std::move(defaults), rules.key),
          definition(std::move(rules)),
          owner(observable),
          value(initialValue(store, definition)) {}

    detail::SettingStore store;
    SettingDefinition<T> definition;
    ObservableObject* owner;
    Published<T> value;
  };

  static T initialValue(const detail::SettingStore& store, const SettingDefinition<T>& definition) {
    const std::optional<PlistValue> stored = store.read();
    std::optional<T> read = stored ? definition.decode(*stored) : std::nullopt;
    T value = read ? std::move(*read) : definition.defaultValue;
    return definition.clamp ? definition.clamp(std::move(value)) : value;
  }

  static bool set(Core& core, T value) {
    assertMainThread("Setting::set");
    if (core.definition.clamp) value = core.definition.clamp(std::move(value));
    if (core.definition.validate) {
      std::optional<T> accepted = core.definition.validate(value);
      if (!accepted) return false;
      value = std::move(*accepted);
    }
    T previous = core.value.get();
    const bool changed = !(previous == value);
    std::optional<PlistValue> stored = core.definition.encode(value);
    take(core, std::move(value), changed || core.definition.announcesRepeats);
    if (core.store.write(stored)) return true;
    if (changed) take(core, std::move(previous), true);
    return false;
  }

  static void take(Core& core, T value, bool announce) {
    core.value.set(std::move(value));
    if (announce && core.owner != nullptr) core.owner->objectWillChange().send();
  }

  std::shared_ptr<Core> core_;
};

}  // namespace platform
