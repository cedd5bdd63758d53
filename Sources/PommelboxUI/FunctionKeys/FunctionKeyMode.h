#pragma once
// The Mac's own function-key mode: whether the top row of keys sends F1,
// F2… (standard function keys) or the special features printed on them.
// The live service asks and writes the HID system's "HIDFKeyMode"
// parameter first; the any-application preference
// "com.apple.keyboard.fnState" follows a successful write and answers a
// read only when the parameter cannot be read.

#include <memory>
#include <optional>

namespace platform {
class DefaultsDomain;
class HIDSystem;
}  // namespace platform

namespace pommelbox {

class FunctionKeyModeControlling {
 public:
  virtual ~FunctionKeyModeControlling() = default;
  // True for standard function keys; none when the mode cannot be read.
  virtual std::optional<bool> standardFunctionKeys() const = 0;
  // True when the mode was changed.
  virtual bool setStandardFunctionKeys(bool standard) = 0;
};

class LiveFunctionKeyMode final : public FunctionKeyModeControlling {
 public:
  static constexpr const char* parameter = "HIDFKeyMode";
  static constexpr const char* preference = "com.apple.keyboard.fnState";

  // `globalDefaults` is the preferences domain of every application.
  LiveFunctionKeyMode(std::shared_ptr<platform::HIDSystem> hid,
                      std::shared_ptr<platform::DefaultsDomain> globalDefaults);

  std::optional<bool> standardFunctionKeys() const override;
  // False without the HID system's service, when the connection is refused
  // or the parameter write is; the preference is then left alone.
  bool setStandardFunctionKeys(bool standard) override;

 private:
  std::shared_ptr<platform::HIDSystem> hid_;
  std::shared_ptr<platform::DefaultsDomain> globalDefaults_;
};

// The mode can never be read or changed: for code that must touch nothing of
// the system, such as a test.
class NoFunctionKeyMode final : public FunctionKeyModeControlling {
 public:
  std::optional<bool> standardFunctionKeys() const override { return std::nullopt; }
  bool setStandardFunctionKeys(bool) override { return false; }
};

}  // namespace pommelbox
