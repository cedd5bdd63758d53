#pragma once
// One input event of the session as the event system carries it: a type, a
// 64-bit flags word, a timestamp, numbered integer/real fields and, for key
// events, a Unicode string of any length. A plain value: taps receive it by
// reference and may change it on its way to the applications.

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// The numbering is the event system's own and is what product code stores
// and compares; pseudo-types are never posted, only reported to a tap.
enum class EventType : std::uint32_t {
  null = 0,
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,
  scrollWheel = 22,
  otherMouseDown = 25,
  otherMouseUp = 26,
  otherMouseDragged = 27,
  tapDisabledByTimeout = 0xFFFFFFFE,
  tapDisabledByUserInput = 0xFFFFFFFF,
};

// Field numbers, as the event system numbers them.
enum class EventField : std::uint32_t {
  mouseButtonNumber = 3,
  keyboardAutorepeat = 8,
  keyboardKeycode = 9,
  scrollDeltaAxis1 = 11,
  scrollDeltaAxis2 = 12,
  eventSourceUserData = 42,
  scrollFixedPtDeltaAxis1 = 93,
  scrollFixedPtDeltaAxis2 = 94,
  scrollPointDeltaAxis1 = 96,
  scrollPointDeltaAxis2 = 97,
  scrollPhase = 99,
  scrollMomentumPhase = 123,
};

using EventMask = std::uint64_t;

// The mask bit of a real event type; pseudo-types have none (a tap is told
// about them whatever its mask).
constexpr EventMask maskBit(EventType type) {
  const auto raw = static_cast<std::uint32_t>(type);
  return raw < 64 ? (EventMask{1} << raw) : 0;
}

class Event {
 public:
  // Fields a single event can carry; the system never sets more than a few.
  static constexpr std::size_t fieldCapacity = 16;

  Event() = default;
  explicit Event(EventType type, std::uint64_t flags = 0, double timestamp = 0)
      : type_(type), flags_(flags), timestamp_(timestamp) {}

  static Event keyboard(std::uint16_t keyCode, bool down, std::uint64_t flags = 0, double timestamp = 0);

  EventType type() const { return type_; }
  void setType(EventType type) { type_ = type; }
  std::uint64_t flags() const { return flags_; }
  void setFlags(std::uint64_t flags) { flags_ = flags; }
  // Seconds of system uptime at which the event happened.
  double timestamp() const { return timestamp_; }
  void setTimestamp(double t) { timestamp_ = t; }

  // Absent fields read 0. Integer and real views share one value, as in the
  // system: a real written is read back truncated as an integer.
  std::int64_t integerField(EventField field) const;
  void setIntegerField(EventField field, std::int64_t value);
  double doubleField(EventField field) const;
  void setDoubleField(EventField field, double value);

  // The characters a key event types, as UTF-16 units; any length.
  const std::u16string& unicodeString() const { return unicode_; }
  void setUnicodeString(std::u16string text) { unicode_ = std::move(text); }

  bool operator==(const Event&) const = default;

 private:
  struct Slot {
    std::uint32_t field = 0;
    bool isReal = false;
    std::int64_t integer = 0;
    double real = 0;
    bool operator==(const Slot&) const = default;
  };
  Slot* find(EventField field);
  const Slot* find(EventField field) const;
  Slot& slot(EventField field);

  EventType type_ = EventType::null;
  std::uint64_t flags_ = 0;
  double timestamp_ = 0;
  std::array<Slot, fieldCapacity> slots_{};
  std::uint8_t used_ = 0;
  std::u16string unicode_;
};

}  // namespace platform
