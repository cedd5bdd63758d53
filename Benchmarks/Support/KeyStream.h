#pragma once
// A recorded-style stream of what the taps see while someone works: modifier
// taps, typing bursts with an occasional capital, chords that sometimes
// repeat, and clicks, with 20-120 ms between events. Each benchmark chooses
// which keys make up its taps and chords.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "PommelboxCore/Keys/KeyEvent.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutMatcher.h"

namespace benchmark_support {

struct RecordedEvent {
  pommelbox::RawEvent raw;  // keeps the key code of key events too: the active tap reads it
  bool isRepeat = false;
};

struct KeyStreamShape {
  std::uint32_t seed = 0;
  std::uint16_t typedKeyCodes = 0;  // typing uses the key codes below this
  std::function<pommelbox::ModifierKey(std::mt19937&)> tappedModifier;
  std::function<pommelbox::ModifierKey(std::mt19937&)> chordModifier;
  std::function<std::uint16_t(std::mt19937&)> chordKey;
};

inline std::vector<RecordedEvent> recordKeyStream(std::size_t count, const KeyStreamShape& shape) {
  using pommelbox::ModifierKey;
  using pommelbox::RawEventType;
  std::mt19937 rng(shape.seed);
  std::vector<RecordedEvent> events;
  events.reserve(count + 64);
  double t = 1000.0;
  pommelbox::ModifierSet held;
  const auto push = [&](RawEventType type, std::uint16_t code, bool repeat = false) {
    t += 0.02 + static_cast<double>(rng() % 100) / 1000.0;
    events.push_back({pommelbox::RawEvent{type, code, pommelbox::flagsFor(held), t, false}, repeat});
  };
  const auto modifier = [&](ModifierKey k, bool down) {
    if (down) {
      held.insert(k);
    } else {
      held.erase(k);
    }
    push(RawEventType::flagsChanged, pommelbox::keyCode(k));
  };
  while (events.size() < count) {
    switch (rng() % 4) {
      case 0: {
        const ModifierKey k = shape.tappedModifier(rng);
        modifier(k, true);
        modifier(k, false);
        break;
      }
      case 1:
        for (std::size_t i = 0, n = 5 + rng() % 20; i < n; ++i) {
          const bool capital = rng() % 8 == 0;
          if (capital) modifier(ModifierKey::leftShift, true);
          const auto code = static_cast<std::uint16_t>(rng() % shape.typedKeyCodes);
          push(RawEventType::keyDown, code);
          push(RawEventType::keyUp, code);
          if (capital) modifier(ModifierKey::leftShift, false);
        }
        break;
      case 2: {
        const ModifierKey k = shape.chordModifier(rng);
        modifier(k, true);
        const std::uint16_t code = shape.chordKey(rng);
        push(RawEventType::keyDown, code);
        for (std::size_t r = rng() % 4; r > 0; --r) push(RawEventType::keyDown, code, true);
        push(RawEventType::keyUp, code);
        modifier(k, false);
        break;
      }
      default: push(RawEventType::mouseDown, 0); break;
    }
  }
  events.resize(count);
  return events;
}

// What the active tap hands the shortcut logic for a key event; none for the
// other types.
inline std::optional<pommelbox::ShortcutInput> shortcutInput(const RecordedEvent& e) {
  using pommelbox::RawEventType;
  using Kind = pommelbox::ShortcutInput::Kind;
  if (e.raw.type != RawEventType::keyDown && e.raw.type != RawEventType::keyUp) return std::nullopt;
  return pommelbox::ShortcutInput{e.raw.type == RawEventType::keyDown ? Kind::keyDown : Kind::keyUp, e.raw.keyCode,
                                  e.raw.flags, e.isRepeat, false};
}

}  // namespace benchmark_support
