#pragma once
// Elements of the Accessibility tree, as the product reads them: a reference
// to one user-interface element of one application (an application, a
// window, a button, a text field…), its attributes by name, parameterised
// attributes, settable attributes and actions.
//
// Every message to an element can fail with the system's errors. A message
// waits at most the element reference's messaging time-out for the
// application to answer (the system-wide default when none was set) and then
// fails with `cannotComplete`; a read never blocks longer than that. Without
// Accessibility trust every message fails with `apiDisabled`. A reference
// whose element has gone (a closed window) answers `invalidElement`.
//
// Values come in the kinds the system has: text, integer, real, boolean,
// range, point, size, element and array. Readers must check the kind: an
// application may answer an attribute with a value of an unexpected kind.
//
// Ranges of text are counted in UTF-16 units, as the system counts them.
//
// Threads: used on the thread that runs the simulated applications (the main
// thread).

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class SimulatedElement;
struct AccessibilityCore;

// The system's answers to a message.
enum class AXError : std::uint8_t {
  success,
  failure,               // the application failed to answer
  illegalArgument,       // a parameter the element cannot take (a range past the text)
  invalidElement,        // the element no longer exists
  cannotComplete,        // no answer within the messaging time-out
  attributeUnsupported,  // the element has no such attribute (or it cannot be set)
  actionUnsupported,     // the element has no such action
  noValue,               // the attribute exists but holds nothing now
  apiDisabled,           // the process is not trusted for Accessibility
};

// A run of UTF-16 units.
struct AXRange {
  std::int64_t location = 0;
  std::int64_t length = 0;
  bool operator==(const AXRange&) const = default;
};

struct AXPoint {
  double x = 0;
  double y = 0;
  bool operator==(const AXPoint&) const = default;
};

struct AXSize {
  double width = 0;
  double height = 0;
  bool operator==(const AXSize&) const = default;
};

class AXValue;
class AXResult;

// A reference to one element. Copies refer to the same element; each copy
// has its own messaging time-out, as each reference does in the system.
class AXUIElement {
 public:
  // Refers to nothing: every message answers `invalidElement`.
  AXUIElement() = default;

  AXResult attribute(std::string_view name) const;
  AXResult parameterizedAttribute(std::string_view name, const AXValue& parameter) const;
  AXError setAttribute(std::string_view name, const AXValue& value) const;
  // Whether the attribute can be written now: a boolean value, or the
  // error that stood in its place (`attributeUnsupported` for an element
  // without it).
  AXResult isAttributeSettable(std::string_view name) const;
  AXError performAction(std::string_view action) const;

  // Seconds a message to the element may wait for its answer; 0 (the
  // default) stands for the system-wide time-out.
  void setMessagingTimeout(double seconds) { timeout_ = seconds > 0 ? seconds : 0; }
  double messagingTimeout() const { return timeout_; }

  // The process the element belongs to; none for a reference to nothing.
  std::optional<pid_t> processID() const;

  // The same element.
  bool operator==(const AXUIElement& other) const;

 private:
  friend struct AccessibilityCore;
  AXUIElement(std::weak_ptr<SimulatedElement> element, std::weak_ptr<AccessibilityCore> core, pid_t pid)
      : element_(std::move(element)), core_(std::move(core)), pid_(pid) {}
  // The element, when the message may reach it: what stood in its way
  // otherwise, with the time the message waited.
  std::variant<std::shared_ptr<SimulatedElement>, AXError> reach() const;

  std::weak_ptr<SimulatedElement> element_;
  std::weak_ptr<AccessibilityCore> core_;
  std::optional<pid_t> pid_;
  double timeout_ = 0;
};

class AXValue {
 public:
  using Array = std::vector<AXValue>;
  enum class Kind : std::uint8_t { text, integer, real, boolean, range, point, size, element, array };

  AXValue() : value_(std::string()) {}
  // NOLINTBEGIN(google-explicit-constructor): implicit, so that a value is
  // written as it is: `parameterizedAttribute(name, AXRange{0, 1})`
  AXValue(const char* text) : value_(std::string(text)) {}
  AXValue(std::string text) : value_(std::move(text)) {}
  AXValue(std::int64_t integer) : value_(integer) {}
  AXValue(int integer) : value_(static_cast<std::int64_t>(integer)) {}
  AXValue(double real) : value_(real) {}
  AXValue(bool boolean) : value_(boolean) {}
  AXValue(AXRange range) : value_(range) {}
  AXValue(AXPoint point) : value_(point) {}
  AXValue(AXSize size) : value_(size) {}
  AXValue(AXUIElement element) : value_(std::move(element)) {}
  AXValue(Array array) : value_(std::move(array)) {}
  // NOLINTEND(google-explicit-constructor)

  Kind kind() const { return static_cast<Kind>(value_.index()); }

  // Exact-kind reads: null or none for a value of another kind.
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  std::optional<std::int64_t> integer() const { return get<std::int64_t>(); }
  std::optional<double> real() const { return get<double>(); }
  std::optional<bool> boolean() const { return get<bool>(); }
  std::optional<AXRange> range() const { return get<AXRange>(); }
  std::optional<AXPoint> point() const { return get<AXPoint>(); }
  std::optional<AXSize> size() const { return get<AXSize>(); }
  const AXUIElement* element() const { return std::get_if<AXUIElement>(&value_); }
  const Array* array() const { return std::get_if<Array>(&value_); }

  bool operator==(const AXValue&) const = default;

 private:
  template <class T>
  std::optional<T> get() const {
    if (const T* v = std::get_if<T>(&value_)) return *v;
    return std::nullopt;
  }
  std::variant<std::string, std::int64_t, double, bool, AXRange, AXPoint, AXSize, AXUIElement, Array> value_;
};

// A value, or the error that stood in its place.
class AXResult {
 public:
  // NOLINTBEGIN(google-explicit-constructor): implicit, so that a reader
  // returns its value or its error as it is
  AXResult(AXValue value) : value_(std::move(value)) {}
  AXResult(AXError error) : value_(error == AXError::success ? AXError::failure : error) {}
  // NOLINTEND(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<AXValue>(value_); }
  // `success` when there is a value.
  AXError error() const { return ok() ? AXError::success : std::get<AXError>(value_); }
  // Null on an error.
  const AXValue* value() const { return std::get_if<AXValue>(&value_); }

  // Shortcuts for the kind a reader expects: null or none on an error or
  // a value of another kind.
  const std::string* text() const { return ok() ? value()->text() : nullptr; }
  std::optional<AXRange> range() const { return ok() ? value()->range() : std::nullopt; }
  const AXUIElement* element() const { return ok() ? value()->element() : nullptr; }
  const AXValue::Array* array() const { return ok() ? value()->array() : nullptr; }

  bool operator==(const AXResult&) const = default;

 private:
  std::variant<AXValue, AXError> value_;
};

// The names of the attributes, parameterised attributes and actions the
// product uses, as the system spells them.
namespace ax {
inline constexpr const char* role = "AXRole";
inline constexpr const char* subrole = "AXSubrole";
inline constexpr const char* title = "AXTitle";
inline constexpr const char* value = "AXValue";
inline constexpr const char* focusedUIElement = "AXFocusedUIElement";
inline constexpr const char* selectedTextRange = "AXSelectedTextRange";
inline constexpr const char* numberOfCharacters = "AXNumberOfCharacters";
inline constexpr const char* stringForRange = "AXStringForRange";
inline constexpr const char* windows = "AXWindows";
inline constexpr const char* focusedWindow = "AXFocusedWindow";
inline constexpr const char* mainWindow = "AXMainWindow";
inline constexpr const char* closeButton = "AXCloseButton";
inline constexpr const char* position = "AXPosition";
inline constexpr const char* size = "AXSize";
inline constexpr const char* press = "AXPress";

// Roles and subroles.
inline constexpr const char* applicationRole = "AXApplication";
inline constexpr const char* windowRole = "AXWindow";
inline constexpr const char* buttonRole = "AXButton";
inline constexpr const char* textFieldRole = "AXTextField";
inline constexpr const char* textAreaRole = "AXTextArea";
inline constexpr const char* standardWindowSubrole = "AXStandardWindow";
inline constexpr const char* closeButtonSubrole = "AXCloseButton";
inline constexpr const char* secureTextFieldSubrole = "AXSecureTextField";
}  // namespace ax

}  // namespace platform
