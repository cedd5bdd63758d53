#pragma once
// What the Windows keys tap remembers between a key's press and its release:
// the keys whose press it rewrote (so that the release is rewritten to
// match, whatever the user lets go of first) and the keys whose press it
// swallowed (so that the release is swallowed too).
//
// Only a handful of keys are ever down at once, so both lists are small
// vectors searched in order; their room is reserved up front, and a key
// event in steady state allocates nothing.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "PommelboxCore/WindowsKeys/WindowsKeysMap.h"

namespace pommelbox {

struct WindowsKeysContext;

class WindowsKeysTranslator {
 public:
  // A rewritten press: what it became and the flags it was pressed with.
  struct Held {
    WindowsKeysMap::Translation translation;
    std::uint64_t downFlags = 0;
    bool operator==(const Held&) const = default;
  };

  WindowsKeysTranslator();
  WindowsKeysTranslator(const WindowsKeysTranslator&) = default;
  WindowsKeysTranslator& operator=(const WindowsKeysTranslator&) = default;

  const Held* held(std::uint16_t keyCode) const;
  void hold(std::uint16_t keyCode, const Held& entry);
  // Removes the key's entry and answers it; none when it had none.
  std::optional<Held> release(std::uint16_t keyCode);
  std::size_t heldCount() const { return held_.size(); }

  bool isSwallowed(std::uint16_t keyCode) const;
  void swallow(std::uint16_t keyCode);
  // True when the key was swallowed.
  bool unswallow(std::uint16_t keyCode);

  // The Escape press of a Control+Shift+Escape was swallowed, and its
  // release must be too.
  bool swallowedEsc = false;

  // Forgets every press.
  void reset();

  // Whether the key may be translated at all in this context: never with an
  // app in front that shows another computer, never for a reserved key, and
  // not in an excluded app. Reads no state of the translator.
  static bool shouldTranslate(std::uint16_t keyCode, const WindowsKeysContext& context);

 private:
  std::vector<std::pair<std::uint16_t, Held>> held_;
  std::vector<std::uint16_t> swallowed_;
};

}  // namespace pommelbox
