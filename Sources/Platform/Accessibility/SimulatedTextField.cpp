/*
 * Simulates an editable text field whose text is kept as UTF-16 units, with a selection and an
 * optional marked range. It also provides a US key translator that turns key codes and modifier
 * flags into typed text. Key-down events enter through receive: Delete erases backward, events
 * that carry characters insert them, and the rest go through a translator whose result may first
 * erase characters before the caret. setMarkedText keeps new text marked and insertText commits
 * it, both replacing the marked range first when there is one. The value, selection and
 * character-count attributes and stringForRange are derived from this state, and writes to value
 * and selection go through setText and select.
 */
#include <algorithm>
#include <array>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/Event.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Unicode.h"

// g++ 12 at -O1 reports the vector inside an inactive alternative of
// SimulatedAnswer as maybe uninitialised when the variant is moved into an
// optional; it is not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace platform {

namespace {

// The US layout by key code: the character without and with Shift; 0 where
// the key types no character.
constexpr std::size_t keyCount = 51;
constexpr std::array<char, keyCount> plainKeys = {'a',  's', 'd', 'f',  'h', 'g', 'z', 'x', 'c', 'v', 0,   'b', 'q',
                                                  'w',  'e', 'r', 'y',  't', '1', '2', '3', '4', '6', '5', '=', '9',
                                                  '7',  '-', '8', '0',  ']', 'o', 'u', '[', 'i', 'p', 0,   'l', 'j',
                                                  '\'', 'k', ';', '\\', ',', '/', 'n', 'm', '.', 0,   0,   '`'};
constexpr std::array<char, keyCount> shiftedKeys = {'A', 'S', 'D', 'F', 'H', 'G', 'Z', 'X', 'C', 'V', 0,   'B', 'Q',
                                                    'W', 'E', 'R', 'Y', 'T', '!', '@', '#', '$', '^', '%', '+', '(',
                                                    '&', '_', '*', ')', '}', 'O', 'U', '{', 'I', 'P', 0,   'L', 'J',
                                                    '"', 'K', ':', '|', '<', '?', 'N', 'M', '>', 0,   0,   '~'};

// Empty input also counts as control-only, though receive asks only about non-empty strings.
bool isControlOnly(std::u16string_view units) {
  return std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x20 || u == 0x7F; });
}

}  // namespace

// Shift chooses the shifted table, and Caps Lock then uppercases letters only, so Caps Lock leaves
// '1' as '1'. Key code 0 with Shift gives "A"; the result never replaces earlier characters.
std::optional<KeyTyping> usLayoutTyping(std::uint16_t keyCode, std::uint64_t flags) {
  if ((flags & (keys::commandFlag | keys::controlFlag)) != 0) return std::nullopt;
  if (keyCode == keys::space) return KeyTyping{" ", 0};
  if (keyCode >= keyCount || plainKeys[keyCode] == 0) return std::nullopt;
  char c = (flags & keys::shiftFlag) != 0 ? shiftedKeys[keyCode] : plainKeys[keyCode];
  if ((flags & keys::capsLockFlag) != 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return KeyTyping{std::string(1, c), 0};
}

std::shared_ptr<SimulatedTextField> SimulatedTextField::make(std::string role, std::optional<std::string> subrole) {
  return std::make_shared<SimulatedTextField>(std::move(role), std::move(subrole));
}

SimulatedTextField::SimulatedTextField(std::string role, std::optional<std::string> subrole)
    : SimulatedElement(std::move(role), std::move(subrole)) {}

std::string SimulatedTextField::text() const { return unicode::fromUtf16(text_); }

// Puts the caret at the end and drops any marked range.
void SimulatedTextField::setText(std::string_view text) {
  text_ = unicode::toUtf16(text);
  selection_ = {length(), 0};
  marked_.reset();
}

// With a length of 5, {7,3} becomes {5,0} and {2,10} becomes {2,3}.
AXRange SimulatedTextField::clamped(AXRange range) const {
  const std::int64_t location = std::clamp<std::int64_t>(range.location, 0, length());
  return {location, std::clamp<std::int64_t>(range.length, 0, length() - location)};
}

void SimulatedTextField::select(AXRange range) { selection_ = clamped(range); }

// Empty when nothing is marked.
std::string SimulatedTextField::markedText() const {
  if (!marked_) return {};
  return unicode::fromUtf16(std::u16string_view(text_).substr(static_cast<std::size_t>(marked_->location),
                                                              static_cast<std::size_t>(marked_->length)));
}

// Example: with text "ab" and the caret at 2, setMarkedText("xyz", {1,1}) gives "abxyz", marks
// {2,3} and selects {3,1}, because the selection is relative to the marked text.
void SimulatedTextField::setMarkedText(std::string_view text, AXRange selection, std::optional<AXRange> replacement,
                                       bool underlined) {
  // Clearing marked text can leave that text in the field, unmarked, with the caret moved to its
  // end.
  if (text.empty() && marked_ && keepsClearedMarkedText_) {
    selection_ = {marked_->location + marked_->length, 0};
    marked_.reset();
    return;
  }
  // Replaces the marked range first, then the given replacement range, then the current selection.
  selection_ = clamped(marked_ ? *marked_ : replacement ? *replacement : selection_);
  replaceSelection(unicode::toUtf16(text));
  const auto units = static_cast<std::int64_t>(unicode::utf16Length(text));
  // replaceSelection left the caret after the new text, so subtracting its length gives where it
  // starts.
  const std::int64_t start = selection_.location - units;
  if (units == 0) {
    marked_.reset();
    return;
  }
  marked_ = AXRange{start, units};
  markedUnderlined_ = underlined;
  const std::int64_t within = std::clamp<std::int64_t>(selection.location, 0, units);
  selection_ = {start + within, std::clamp<std::int64_t>(selection.length, 0, units - within)};
}

void SimulatedTextField::insertText(std::string_view text, std::optional<AXRange> replacement) {
  // Commits: an existing marked range is replaced by the text, which is not marked afterwards.
  selection_ = clamped(marked_ ? *marked_ : replacement ? *replacement : selection_);
  marked_.reset();
  replaceSelection(unicode::toUtf16(text));
}

void SimulatedTextField::replaceSelection(std::u16string_view with) {
  text_.replace(static_cast<std::size_t>(selection_.location), static_cast<std::size_t>(selection_.length), with);
  // The caret ends up right after the inserted units.
  selection_ = {selection_.location + static_cast<std::int64_t>(with.size()), 0};
}

void SimulatedTextField::eraseCharacterBeforeCaret() {
  if (selection_.location == 0) return;
  // A lone surrogate reads as one U+FFFD, one unit long, so the last
  // character's UTF-16 length is also its length in the field.
  const std::string before =
      unicode::fromUtf16(std::u16string_view(text_).substr(0, static_cast<std::size_t>(selection_.location)));
  // Erases one whole grapheme, so a letter with a combining accent goes in one step, two units.
  const auto characters = unicode::graphemes(before);
  const auto units = static_cast<std::int64_t>(unicode::utf16Length(characters.back()));
  selection_ = {selection_.location - units, units};
  replaceSelection({});
}

void SimulatedTextField::insert(std::string_view text) {
  marked_.reset();
  replaceSelection(unicode::toUtf16(text));
}

void SimulatedTextField::deleteBackward() {
  marked_.reset();
  // A non-empty selection is deleted as a whole; otherwise one character before the caret goes.
  if (selection_.length > 0) {
    replaceSelection({});
  } else {
    eraseCharacterBeforeCaret();
  }
}

void SimulatedTextField::type(const KeyTyping& typing) {
  marked_.reset();
  const AXRange selected = selection_;
  selection_ = {selected.location, 0};
  std::int64_t taken = 0;
  // Erases `replacing` characters before the selection's start, stopping early at the start of the
  // text.
  for (int i = 0; i < typing.replacing && selection_.location > 0; ++i) {
    const std::int64_t before = selection_.location;
    eraseCharacterBeforeCaret();
    taken += before - selection_.location;
  }
  // The selection moves back by the units erased, so the typed text replaces the selection.
  // Example: "abc" with the caret at 3, replacing 1 and text "x", gives "abx".
  selection_ = {selected.location - taken, selected.length};
  insert(typing.text);
}

void SimulatedTextField::receive(const Event& event, const KeyTranslator* translator) {
  receive(event, [translator] { return translator; });
}

void SimulatedTextField::receive(const Event& event, const KeyTranslatorLookup& lookup) {
  if (event.type() != EventType::keyDown) return;
  const auto keyCode = static_cast<std::uint16_t>(event.integerField(EventField::keyboardKeycode));
  // Command and Control chords are ignored entirely, Delete included.
  if ((event.flags() & (keys::commandFlag | keys::controlFlag)) != 0) return;
  if (keyCode == keys::deleteKey) {
    deleteBackward();
    return;
  }
  if (!event.unicodeString().empty()) {
    // Return, Escape and the like carry control characters that a field
    // does not insert.
    if (!isControlOnly(event.unicodeString())) insert(unicode::fromUtf16(event.unicodeString()));
    return;
  }
  // The translator is looked up only for events that carry no characters.
  if (!lookup) return;
  const KeyTranslator* translator = lookup();
  if (translator == nullptr || !*translator) return;
  if (const auto typing = (*translator)(keyCode, event.flags())) type(*typing);
}

std::optional<SimulatedAnswer> SimulatedTextField::computed(std::string_view name) const {
  if (name == ax::value) return SimulatedAnswer(AXValue(text()));
  if (name == ax::selectedTextRange) return SimulatedAnswer(AXValue(selection_));
  if (name == ax::numberOfCharacters) return SimulatedAnswer(AXValue(length()));
  return std::nullopt;
}

std::optional<SimulatedAnswer> SimulatedTextField::computed(std::string_view name, const AXValue& parameter) const {
  if (name != ax::stringForRange) return std::nullopt;
  const auto range = parameter.range();
  // Compares the length with length() minus location instead of adding the two, so a huge length
  // cannot overflow.
  if (!range || range->location < 0 || range->length < 0 || range->location > length() ||
      range->length > length() - range->location) {
    return SimulatedAnswer(AXError::illegalArgument);
  }
  const auto units = std::u16string_view(text_).substr(static_cast<std::size_t>(range->location),
                                                       static_cast<std::size_t>(range->length));
  return SimulatedAnswer(AXValue(unicode::fromUtf16(units)));
}

// Writing the selection clamps it to the text; writing the value moves the caret to the end and
// drops any marked range.
std::optional<AXError> SimulatedTextField::computedWrite(std::string_view name, const AXValue& value) {
  if (name == ax::selectedTextRange) {
    const auto range = value.range();
    if (!range) return AXError::illegalArgument;
    select(*range);
    return AXError::success;
  }
  if (name == ax::value) {
    const std::string* text = value.text();
    if (text == nullptr) return AXError::illegalArgument;
    setText(*text);
    return AXError::success;
  }
  return std::nullopt;
}

}  // namespace platform
