/*
 * Stores an event's numbered fields in a fixed array of slots that is searched linearly by field
 * number. Each slot keeps an integer view and a real view side by side, so either getter answers
 * without converting. Each setter writes both views and records which one was written.
 */
#include "Platform/Events/Event.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {

// Only the keycode field is set here; flags and timestamp go through the constructor, and the type
// follows `down`.
Event Event::keyboard(std::uint16_t keyCode, bool down, std::uint64_t flags, double timestamp) {
  Event event(down ? EventType::keyDown : EventType::keyUp, flags, timestamp);
  event.setIntegerField(EventField::keyboardKeycode, keyCode);
  return event;
}

// Only the first `used_` slots are searched; slots are filled in order and never removed.
Event::Slot* Event::find(EventField field) {
  for (std::uint8_t i = 0; i < used_; ++i) {
    if (slots_[i].field == static_cast<std::uint32_t>(field)) return &slots_[i];
  }
  return nullptr;
}

// Shares one search with the mutable overload; the search itself writes nothing.
const Event::Slot* Event::find(EventField field) const { return const_cast<Event*>(this)->find(field); }

// Setting a field that is already present reuses its slot, so rewriting a field never uses up
// capacity. A seventeenth distinct field throws before `used_` changes.
Event::Slot& Event::slot(EventField field) {
  if (Slot* s = find(field)) return *s;
  if (used_ == fieldCapacity) throw std::length_error("an event carries at most 16 fields");
  Slot& s = slots_[used_++];
  s.field = static_cast<std::uint32_t>(field);
  return s;
}

std::int64_t Event::integerField(EventField field) const {
  const Slot* s = find(field);
  return s == nullptr ? 0 : s->integer;
}

// Example: writing 3 reads back as integer 3 and as real 3.0.
void Event::setIntegerField(EventField field, std::int64_t value) {
  Slot& s = slot(field);
  s.isReal = false;
  s.integer = value;
  s.real = static_cast<double>(value);
}

double Event::doubleField(EventField field) const {
  const Slot* s = find(field);
  return s == nullptr ? 0 : s->real;
}

// The integer view truncates toward zero: 2.9 reads back 2, and -2.9 reads back -2. NaN and
// infinities read back 0, and values at or beyond the limit saturate to the int64 extremes rather
// than casting out of range.
void Event::setDoubleField(EventField field, double value) {
  Slot& s = slot(field);
  s.isReal = true;
  s.real = value;
  constexpr double limit = 9.2233720368547748e18;
  if (!std::isfinite(value)) {
    s.integer = 0;
  } else if (value >= limit) {
    s.integer = std::numeric_limits<std::int64_t>::max();
  } else if (value <= -limit) {
    s.integer = std::numeric_limits<std::int64_t>::min();
  } else {
    s.integer = static_cast<std::int64_t>(value);
  }
}

}  // namespace platform
