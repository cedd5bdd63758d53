#pragma once
// The control face of the simulated Accessibility: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.
//
// Trust: grant, revoke, and what the user answers to the prompt.
//
// Applications: a test adds an application for a process id and builds its
// element tree from simulated elements. An element has a role (and maybe a
// subrole), attributes of the test's choosing (of any kind, so that a role
// can be given as a number), parameterised attributes and actions; a test
// can make one attribute or action fail with any error, make the element
// slow or unresponsive, and remove it (references to it then answer
// `invalidElement`). Attributes set on an element win over those its kind
// computes, so a test can give a text field's range the wrong kind.
//
// Two kinds of element carry their own state:
//   - SimulatedApplication: the focused element ("AXFocusedUIElement") and
//     the windows, front to back ("AXWindows"; "AXFocusedWindow" and
//     "AXMainWindow" are the frontmost unless set). A window has a title, a
//     position and a size (top-left coordinates) and, unless made without, a
//     close button whose "AXPress" closes it. As real windows do, it keeps
//     its size at least its minimum size, and one of a fixed size (or that
//     cannot move) says so when asked whether the attribute is settable and
//     ignores what is written to it all the same; every write is kept for
//     the test to read back.
//   - SimulatedTextField: a text and a selection in UTF-16 units ("AXValue",
//     "AXSelectedTextRange", "AXNumberOfCharacters", and "AXStringForRange"
//     with a range parameter), edited by the key events delivered to its
//     application while it has the focus: Delete (51) erases the selection or
//     the user-perceived character before the caret; a key-down carrying a
//     Unicode string inserts it; one without is typed by the key translator
//     of the current input source. Every "com.apple.keylayout." source types
//     with the US layout unless a test installs another translator for it;
//     other sources type nothing unless a test installs one. The current
//     source is read for those keys only: a key that reaches no text field,
//     deletes, carries its text or is a shortcut never reads it.
//     An input method shows its composition in a field as marked text (a
//     range of the text, plain or underlined). Clearing the marked text
//     removes it, or, as some applications do, leaves it as ordinary text
//     (setKeepsClearedMarkedText). Editing as a person does (keys, insert,
//     delete) first ends the marking, leaving the characters as they are.
//
// Threads: as the service.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

class Event;
class EventSystem;
class InputSourceRegistry;
class Workspace;
class SimulatedApplication;
class SimulatedElement;

// What one key types into a text field: the text, inserted in place of the
// selection, after taking back `replacing` user-perceived characters before
// the caret (how an input method recomposes the syllable it is building).
struct KeyTyping {
  std::string text;
  int replacing = 0;
  bool operator==(const KeyTyping&) const = default;
};

// An input source's keyboard: what a key (code and modifier flags) types;
// none when it types nothing.
using KeyTranslator = std::function<std::optional<KeyTyping>(std::uint16_t keyCode, std::uint64_t flags)>;
// Finds the translator a key is typed under, when one is needed; answers
// null when keys type nothing.
using KeyTranslatorLookup = std::function<const KeyTranslator*()>;
// Reads the id of the current input source; none when there is none.
using CurrentSourceReading = std::function<std::optional<std::string>()>;

// The US layout: letters, digits and punctuation with and without Shift
// (Caps Lock upper-cases letters), and Space. Keys held with Command or
// Control type nothing.
std::optional<KeyTyping> usLayoutTyping(std::uint16_t keyCode, std::uint64_t flags);

// An answer inside the simulation: an error, a value, or elements that the
// reader receives as references.
using SimulatedAnswer =
    std::variant<AXError, AXValue, std::shared_ptr<SimulatedElement>, std::vector<std::shared_ptr<SimulatedElement>>>;

class SimulatedElement : public std::enable_shared_from_this<SimulatedElement> {
 public:
  static std::shared_ptr<SimulatedElement> make(std::string role, std::optional<std::string> subrole = std::nullopt);
  SimulatedElement(std::string role, std::optional<std::string> subrole);
  virtual ~SimulatedElement();
  SimulatedElement(const SimulatedElement&) = delete;
  SimulatedElement& operator=(const SimulatedElement&) = delete;

  // Attributes, in place of whatever the element's kind computes. A null
  // element reads as `noValue`. `settable`: writers may replace the value
  // with one of the same kind.
  void setAttribute(const std::string& name, AXValue value, bool settable = false);
  void setAttribute(const std::string& name, std::shared_ptr<SimulatedElement> element);
  void setAttribute(const std::string& name, std::vector<std::shared_ptr<SimulatedElement>> elements);
  void setNoValue(const std::string& name);
  // Back to what the kind computes (`attributeUnsupported` when nothing).
  void removeAttribute(const std::string& name);
  // Every message about the attribute (read or write) answers `error`;
  // none: answered again.
  void failAttribute(const std::string& name, std::optional<AXError> error);
  void setParameterizedAttribute(const std::string& name, std::function<SimulatedAnswer(const AXValue&)> answer);

  // Actions; `perform` answers the system's error (`success` when done).
  void setAction(const std::string& name, std::function<AXError()> perform);
  void failAction(const std::string& name, std::optional<AXError> error);
  // Every action performed successfully, oldest first.
  const std::vector<std::string>& performedActions() const { return performed_; }

  // How long the application takes to answer a message about this element:
  // none (the default) answers at once; an answer slower than the
  // reference's messaging time-out fails with `cannotComplete`.
  void setResponseTime(std::optional<double> seconds) { responseTime_ = seconds; }
  void setUnresponsive() { responseTime_ = 1e300; }
  std::optional<double> responseTime() const { return responseTime_; }

  // The element is gone (as a closed window): references answer
  // `invalidElement`.
  void remove() { removed_ = true; }
  bool isRemoved() const { return removed_; }

  // The messages as the simulation answers them (the service's element
  // references call these; timing, trust and removal are theirs).
  SimulatedAnswer answer(std::string_view name) const;
  SimulatedAnswer answer(std::string_view name, const AXValue& parameter) const;
  AXError write(std::string_view name, const AXValue& value);
  // A boolean value, or the error that stands in its place.
  SimulatedAnswer settable(std::string_view name) const;
  AXError perform(std::string_view action);

 protected:
  // What the element's kind computes; none: not one of its attributes.
  virtual std::optional<SimulatedAnswer> computed(std::string_view name) const;
  virtual std::optional<SimulatedAnswer> computed(std::string_view name, const AXValue& parameter) const;
  virtual std::optional<AXError> computedWrite(std::string_view name, const AXValue& value);
  virtual std::optional<bool> computedSettable(std::string_view name) const;

 private:
  struct Slot {
    SimulatedAnswer answer;
    bool settable = false;
  };
  std::map<std::string, Slot, std::less<>> attributes_;
  std::map<std::string, AXError, std::less<>> failures_;
  std::map<std::string, std::function<SimulatedAnswer(const AXValue&)>, std::less<>> parameterized_;
  std::map<std::string, std::function<AXError()>, std::less<>> actions_;
  std::map<std::string, AXError, std::less<>> actionFailures_;
  std::vector<std::string> performed_;
  std::optional<double> responseTime_;
  bool removed_ = false;
};

class SimulatedWindow final : public SimulatedElement {
 public:
  // One write of "AXPosition" or "AXSize" that reached the window.
  struct Write {
    std::string attribute;
    AXValue value;
    bool operator==(const Write&) const = default;
  };

  // Windows are made by their application (SimulatedApplication::addWindow).
  SimulatedWindow(std::string title, bool closeButton);

  // The close button (null for a window made without one); its "AXPress"
  // closes the window unless a test replaces or fails the action.
  const std::shared_ptr<SimulatedElement>& closeButton() const { return closeButton_; }
  bool isOpen() const { return !isRemoved(); }

  // Where the window is, in top-left coordinates; at (0, 0), 800 × 600 when
  // made. Moving it here is the user's doing and is not among the writes.
  AXPoint position() const { return position_; }
  AXSize size() const { return size_; }
  void moveTo(AXPoint position) { position_ = position; }
  void resizeTo(AXSize size) { size_ = size; }
  // A window that cannot be resized (a fixed-size panel) or moved.
  void setResizable(bool resizable) { resizable_ = resizable; }
  void setMovable(bool movable) { movable_ = movable; }
  // Sizes written below it are raised to it.
  void setMinimumSize(AXSize size) { minimumSize_ = size; }
  // Every write of the position or the size, in order, as written.
  const std::vector<Write>& writes() const { return writes_; }

 protected:
  std::optional<SimulatedAnswer> computed(std::string_view name) const override;
  std::optional<AXError> computedWrite(std::string_view name, const AXValue& value) override;
  std::optional<bool> computedSettable(std::string_view name) const override;

 private:
  std::shared_ptr<SimulatedElement> closeButton_;
  AXPoint position_;
  AXSize size_{800, 600};
  AXSize minimumSize_;
  bool resizable_ = true;
  bool movable_ = true;
  std::vector<Write> writes_;
};

class SimulatedApplication final : public SimulatedElement {
 public:
  explicit SimulatedApplication(pid_t pid);

  pid_t pid() const { return pid_; }

  // The element that has the keyboard focus; null: none ("AXFocusedUIElement"
  // answers `noValue`).
  void setFocusedElement(std::shared_ptr<SimulatedElement> element) { focused_ = std::move(element); }
  const std::shared_ptr<SimulatedElement>& focusedElement() const { return focused_; }

  // A new window in front of the others.
  std::shared_ptr<SimulatedWindow> addWindow(std::string title = {}, bool closeButton = true);
  // Takes the window away as closing it does; its references answer
  // `invalidElement` from then on.
  void closeWindow(const SimulatedWindow& window);
  // The open windows, front to back.
  const std::vector<std::shared_ptr<SimulatedWindow>>& windows() const { return windows_; }
  // Null: the frontmost window (none when there is none).
  void setFocusedWindow(std::shared_ptr<SimulatedWindow> window) { focusedWindow_ = std::move(window); }
  void setMainWindow(std::shared_ptr<SimulatedWindow> window) { mainWindow_ = std::move(window); }

 protected:
  std::optional<SimulatedAnswer> computed(std::string_view name) const override;

 private:
  std::shared_ptr<SimulatedWindow> frontmostOr(const std::shared_ptr<SimulatedWindow>& chosen) const;

  pid_t pid_;
  std::shared_ptr<SimulatedElement> focused_;
  std::vector<std::shared_ptr<SimulatedWindow>> windows_;
  std::shared_ptr<SimulatedWindow> focusedWindow_;
  std::shared_ptr<SimulatedWindow> mainWindow_;
};

// The platform's one model of an editable text field.
class SimulatedTextField final : public SimulatedElement {
 public:
  // A text field; give "AXTextArea", "AXComboBox"… or the secure subrole for
  // other kinds.
  static std::shared_ptr<SimulatedTextField> make(std::string role = ax::textFieldRole,
                                                  std::optional<std::string> subrole = std::nullopt);
  SimulatedTextField(std::string role, std::optional<std::string> subrole);

  // The text (UTF-8), and its length in UTF-16 units.
  std::string text() const;
  std::int64_t length() const { return static_cast<std::int64_t>(text_.size()); }
  // Replaces the text and puts the caret at its end.
  void setText(std::string_view text);
  // The selection in UTF-16 units; length 0 is a caret. Set ranges are
  // clamped to the text, and may fall inside a surrogate pair.
  AXRange selection() const { return selection_; }
  void select(AXRange range);
  void setCaret(std::int64_t location) { select({location, 0}); }

  // Editing as a person does: replace the selection with `text`; erase the
  // selection, or the user-perceived character before the caret.
  void insert(std::string_view text);
  void deleteBackward();
  // Takes back up to `count` user-perceived characters before the caret
  // (the selection first, when there is one), then inserts `typing.text`.
  void type(const KeyTyping& typing);

  // A key event as the application receives it, typed under `translator`
  // (null: keys without text type nothing). Only key-downs edit.
  void receive(const Event& event, const KeyTranslator* translator);
  // The same, asking `translator` (empty: keys without text type nothing)
  // only for a key that a translator types: a key-down without text that
  // neither deletes nor is a shortcut.
  void receive(const Event& event, const KeyTranslatorLookup& translator);

  // Marked text, as an input method sets it (ranges in UTF-16 units).
  // None when nothing is marked.
  std::optional<AXRange> markedRange() const { return marked_; }
  std::string markedText() const;
  bool isMarkedTextUnderlined() const { return markedUnderlined_; }
  // Puts `text` in place of the marked text (or of `replacement` when
  // given, else of the selection) and marks it, with the selection at
  // `selection` within it; empty text clears the marking (see above).
  void setMarkedText(std::string_view text, AXRange selection, std::optional<AXRange> replacement,
                     bool underlined = true);
  // Puts `text` in place of the marked text (or of `replacement`, else of
  // the selection) as ordinary text, caret after it.
  void insertText(std::string_view text, std::optional<AXRange> replacement);
  void setKeepsClearedMarkedText(bool keeps) { keepsClearedMarkedText_ = keeps; }

 protected:
  std::optional<SimulatedAnswer> computed(std::string_view name) const override;
  std::optional<SimulatedAnswer> computed(std::string_view name, const AXValue& parameter) const override;
  std::optional<AXError> computedWrite(std::string_view name, const AXValue& value) override;

 private:
  void eraseCharacterBeforeCaret();
  void replaceSelection(std::u16string_view with);

  AXRange clamped(AXRange range) const;

  std::u16string text_;
  AXRange selection_;
  std::optional<AXRange> marked_;
  bool markedUnderlined_ = true;
  bool keepsClearedMarkedText_ = false;
};

class Accessibility::Control {
 public:
  // The control face of `accessibility`.
  static Control& of(Accessibility& accessibility) { return *accessibility.control_; }
  explicit Control(std::shared_ptr<AccessibilityCore> core) : core_(std::move(core)) {}

  void grant();
  void revoke();
  void setGrantsOnPrompt(bool grants);
  int promptsShown() const;

  // Applications, by process id. Adding one for a pid that has one replaces
  // it; removing one (the process quit) removes its elements too.
  std::shared_ptr<SimulatedApplication> addApplication(pid_t pid);
  void removeApplication(pid_t pid);
  std::shared_ptr<SimulatedApplication> application(pid_t pid) const;

  // Keyboards of input sources (see above); null removes one.
  void setKeyTranslator(const std::string& sourceID, KeyTranslator translator);
  // The translator that types under `sourceID`; null when keys type nothing.
  const KeyTranslator* keyTranslator(const std::optional<std::string>& sourceID) const;

  // A key event the system delivered to the application running as `pid`,
  // typed while `sourceID` was the current input source: the application's
  // focused element receives it when that is a text field.
  void deliverKeyEvent(pid_t pid, const Event& event, const std::optional<std::string>& sourceID);
  // The same, reading the current source through `currentSource` (empty:
  // none) only once the key reaches a text field that a translator types it
  // into.
  void deliverKeyEvent(pid_t pid, const Event& event, const CurrentSourceReading& currentSource);
  // From now until the token goes, every event `events` delivers reaches
  // the frontmost application of `workspace` as above, typed under the
  // current source of `sources`, which is read only for a key that a
  // translator types into a field. The three must outlive the token (the
  // composition root connects its own this way).
  Subscription deliverKeysToFrontmostApplication(EventSystem& events, Workspace& workspace,
                                                 InputSourceRegistry& sources);

  // Seconds that messages have waited for slow or unresponsive elements.
  double secondsWaited() const;

  // The window server's list, front to back, as copyWindowListInfo answers
  // it (entries of the test's making, well formed or not); none: no list.
  void setWindowList(std::optional<PlistValue::Array> windows);
  // A well-formed entry of an application's window on screen.
  struct WindowEntry {
    pid_t pid = 0;
    std::int64_t layer = 0;
    double alpha = 1;
    double x = 0, y = 0, width = 0, height = 0;  // top-left coordinates
  };
  static PlistValue windowEntry(const WindowEntry& entry);

 private:
  std::shared_ptr<AccessibilityCore> core_;
};

// The control face of `accessibility`, for tests.
inline Accessibility::Control& controlOf(Accessibility& accessibility) {
  return Accessibility::Control::of(accessibility);
}

}  // namespace platform
