/*
 * Turns each key-down into a word in a KoreanIMEBuffer, shown to the client as marked text. The
 * word ends at Space, a shortcut, a navigation key or a key no layout takes. At Space a resolver
 * from the input method chooses how the word is inserted: as typed, as Hangul, as replacement
 * text, or replayed on another input source. Any language switch it implies is stored and
 * broadcast. shownMarked_ holds what the client was last sent, so an unchanged composition sends
 * nothing. Layouts are reloaded only while the buffer is empty.
 */
#include "PommelboxIME/PommelboxInputController.h"

#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/InputMethod/TextInputClient.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Taps/Permissions.h"
#include "PommelboxCore/Typo/KoreanIMEConfig.h"
#include "PommelboxCore/Typo/KoreanSpelling.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/SourceReturnWatcher.h"
#include "PommelboxIME/PommelboxInputMethod.h"

namespace pommelbox {

namespace {

using platform::EventType;
using platform::pub;
using platform::TextRange;

// Control, Option and Command: a shortcut, not typing.
constexpr std::uint64_t shortcutFlags =
    platform::keys::controlFlag | platform::keys::optionFlag | platform::keys::commandFlag;

// Grapheme count, used for log sizes and, in replay, for how many shown characters may need
// erasing.
std::int64_t characters(std::string_view text) {
  return static_cast<std::int64_t>(platform::unicode::graphemeCount(text));
}

// UTF-16 length, the unit of the client's ranges; {units, 0} puts the marked text's caret at its
// end.
std::int64_t units(const std::string& text) { return static_cast<std::int64_t>(platform::unicode::utf16Length(text)); }

// NSNotFound is logged as -1.
std::int64_t logged(std::int64_t value) { return value == TextRange::notFound ? -1 : value; }

// Comma-joins parts for the log: {"a","b"} gives "a,b". While out is still empty no comma is
// added, so leading empty parts leave no trace.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

}  // namespace

// The resolver is made here only if the input method is ready for one; otherwise the first Space
// makes it.
PommelboxInputController::PommelboxInputController(std::shared_ptr<PommelboxInputMethod> inputMethod)
    : im_(std::move(inputMethod)), buffer_(im_->loadLayouts()) {
  resolver_ = im_->makeResolverIfReady(buffer_.layouts());
}

// Only key-downs are asked for, though handleEvent still checks the type itself.
platform::EventMask PommelboxInputController::recognizedEvents(const Client&) {
  return platform::maskBit(EventType::keyDown);
}

// MARK: Keys

bool PommelboxInputController::handleEvent(const platform::Event* event, const Client& sender) {
  // Logged before any check, so a null event shows as type 0 and a null client as false.
  im_->log().debug("handle type={} client={} buffer={}",
                   {pub(event != nullptr ? static_cast<std::uint32_t>(event->type()) : 0u), pub(sender != nullptr),
                    pub(characters(buffer_.keys()))});
  // Returning false hands the event back unhandled, so the application gets the key.
  if (event == nullptr || event->type() != EventType::keyDown || !sender) return false;
  // Layouts change only between words, so a word being composed keeps the layouts it began with.
  if (buffer_.isEmpty() && seenLayoutsVersion_ != im_->layoutsVersion()) reloadLayouts();

  // Read once for the key: each read may look at the settings file.
  const IMELanguage language = im_->language();
  // English without auto-convert composes nothing: a pending word is committed and the key passes
  // on.
  if (language == IMELanguage::english && !im_->autoConvert()) {
    commitBuffer(sender, language);
    return false;
  }
  // A shortcut ends the word before the application sees the key.
  if ((event->flags() & shortcutFlags) != 0) {
    commitBuffer(sender, language);
    return false;
  }
  const auto keyCode = static_cast<std::uint16_t>(event->integerField(platform::EventField::keyboardKeycode));
  // These keys commit the word and still reach the application, which moves, tabs or returns as
  // usual.
  switch (keyCode) {
    case platform::keys::returnKey:
    case platform::keys::tab:
    case platform::keys::escape:  // the word is committed, not cancelled
    case platform::keys::leftArrow:
    case platform::keys::rightArrow:
    case platform::keys::downArrow:
    case platform::keys::upArrow: commitBuffer(sender, language); return false;
    case platform::keys::deleteKey:
      // When deleteLast removes nothing, Delete goes to the application to delete committed text;
      // otherwise the shorter composition is shown.
      if (!buffer_.deleteLast()) return false;
      show(sender, language);
      return true;
    case platform::keys::space: return spaceDecision(*event, sender, language);
    default: break;
  }

  // Characters as typed, modifiers applied (Shift gives a capital).
  const std::string typed = platform::unicode::fromUtf16(event->unicodeString());
  // A key with no text (count 0) or more than one character ends the word and goes to the
  // application.
  if (platform::unicode::graphemeCount(typed) != 1) {
    commitBuffer(sender, language);
    return false;
  }
  if (language == IMELanguage::korean) {
    // A literal stands alone: the word before it is committed, the literal is set as marked text,
    // then inserted with the marked state cleared.
    if (const auto literal = buffer_.literal(typed)) {
      commitBuffer(sender, language);
      sender->setMarkedText(*literal, {units(*literal), 0}, TextRange::none(), false);
      shownMarked_.reset();
      sender->insertText(*literal, TextRange::none());
      im_->log().notice("literal key committed shift={}", {pub((event->flags() & platform::keys::shiftFlag) != 0)});
      return true;
    }
  }
  // A key the buffer takes becomes part of the shown composition.
  if (buffer_.append(typed)) {
    show(sender, language);
    return true;
  }
  if (buffer_.isFull()) {
    // A word longer than the buffer holds goes on in a new one rather than
    // let the key through as a Latin letter in the middle of Hangul.
    std::optional<std::string> settled;
    // Korean lets the buffer split the word. English first tries the key on a fresh buffer; only
    // if that buffer takes the key do the old keys settle and the new buffer replace the old one.
    if (language == IMELanguage::korean) {
      settled = buffer_.rollOver(typed);
    } else if (KoreanIMEBuffer next(buffer_.layouts()); next.append(typed)) {
      // Letters as typed: nothing to carry over.
      settled = buffer_.keys();
      buffer_ = std::move(next);
    }
    // shownMarked_ is cleared because the insertion replaces the marked text, so show must send
    // the new word again.
    if (settled) {
      shownMarked_.reset();
      sender->insertText(*settled, TextRange::none());
      show(sender, language);
      return true;
    }
  }
  // A key that means nothing on any layout: the word ends and the key
  // reaches the application.
  commitBuffer(sender, language);
  return false;
}

void PommelboxInputController::show(const Client& client, IMELanguage language) {
  // Korean shows the composed Hangul, English the raw keys.
  const std::string_view text = language == IMELanguage::korean ? buffer_.marked() : buffer_.keys();
  // A key that does not change the composition sends nothing.
  if (shownMarked_ == text) return;
  shownMarked_ = text;
  client->setMarkedText(*shownMarked_, {units(*shownMarked_), 0}, TextRange::none(), false);
}

void PommelboxInputController::commitBuffer(const Client& client) {
  // Returns before im_->language() is read, so an empty buffer costs no settings read.
  if (buffer_.isEmpty() || !client) return;
  commitBuffer(client, im_->language());
}

void PommelboxInputController::commitBuffer(const Client& client, IMELanguage language) {
  if (buffer_.isEmpty() || !client) return;
  // English commits the keys as typed, Korean the composed text.
  const std::string text(language == IMELanguage::english ? buffer_.keys() : buffer_.marked());
  insert(client, text);
}

// Every word leaves the buffer this way: emptied, nothing shown, the text
// put at the client's selection.
void PommelboxInputController::insert(const Client& client, const std::string& text) {
  buffer_.clear();
  shownMarked_.reset();
  client->insertText(text, TextRange::none());
}

// Returns whether Space is consumed; false lets the application type the space after the inserted
// word. An empty buffer always passes Space on.
bool PommelboxInputController::spaceDecision(const platform::Event& event, const Client& client, IMELanguage language) {
  if (buffer_.isEmpty()) return false;
  // Read before any insert clears the buffer; the layout is used only in the final log.
  const KoreanLayoutRef detected = buffer_.detectedLayout();
  const std::string keys = buffer_.keys();
  const auto& log = im_->log();

  if ((event.flags() & platform::keys::shiftFlag) != 0) {
    // Shift+Space keeps the letters as typed; the application handles the key.
    insert(client, keys);
    log.notice("space commit raw (shift) chars={}", {pub(characters(keys))});
    return false;
  }

  const bool autoConvert = im_->autoConvert();
  // Made before the English model was ready: the first Space waits for it.
  if (autoConvert && !resolver_) resolver_ = im_->makeResolver(buffer_.layouts());
  // Without auto-convert, or when no resolver could be made, the decision is compose, which falls
  // to the last branch below.
  const IMEWordDecision decision =
      autoConvert && resolver_ ? resolver_->resolve(keys, language) : IMEWordDecision::compose();
  // Only a Hangul decision while in English, or an English decision while in Korean, switches the
  // language, and the switch is stored and broadcast before the word is inserted.
  if (autoConvert) {
    const bool toKorean =
        std::holds_alternative<IMEWordDecision::Hangul>(decision.value) && language == IMELanguage::english;
    const bool toEnglish =
        std::holds_alternative<IMEWordDecision::English>(decision.value) && language == IMELanguage::korean;
    if (toKorean || toEnglish) {
      const IMELanguage next = toKorean ? IMELanguage::korean : IMELanguage::english;
      im_->setLanguage(next);
      log.notice("language={}", {pub(PommelIMEBridge::languageText(next))});
      im_->broadcastState();
    }
  }

  if (const auto* hangul = std::get_if<IMEWordDecision::Hangul>(&decision.value)) {
    insert(client, hangul->text);
    log.notice("space commit hangul from english chars={}", {pub(characters(hangul->text))});
    return false;
  }
  // With appendSpace the application types the space (false); without it Space is consumed.
  if (const auto* text = std::get_if<IMEWordDecision::Text>(&decision.value)) {
    insert(client, text->text);
    log.notice("space commit text chars={} space={}", {pub(characters(text->text)), pub(text->appendSpace)});
    return !text->appendSpace;
  }
  if (std::holds_alternative<IMEWordDecision::English>(decision.value)) {
    insert(client, keys);
    log.notice("space commit english chars={}", {pub(characters(keys))});
    return false;
  }
  // Whether Space is consumed is left to the replay.
  if (const auto* replayed = std::get_if<IMEWordDecision::Replay>(&decision.value)) {
    return replay(client, replayed->sourceID, replayed->keys, language);
  }
  // Compose: the Hangul composition with KoreanSpelling's fixes applied.
  const std::string composed(buffer_.marked());
  const std::string fixed = KoreanSpelling::fixed(composed);
  insert(client, fixed);
  log.notice("space commit fixed={} layout={} chars={} resolver={}",
             {pub(fixed != composed), pub(detected->typeName()), pub(characters(fixed)), pub(resolver_.has_value())});
  return false;
}

// The resolver asks for the typed keys to be typed again on another input
// source, whose own input method composes them.
bool PommelboxInputController::replay(const Client& client, const std::string& sourceID, const std::string& keys,
                                      IMELanguage language) {
  const auto& deps = im_->dependencies();
  // Without Accessibility there is no replay. The permission is requested once per input method
  // (askedAccessibility), and the keys are kept as typed.
  if (!Permissions::accessibilityGranted(*deps.accessibility)) {
    if (!im_->askedAccessibility) {
      im_->askedAccessibility = true;
      (void)Permissions::requestAccessibility(*deps.accessibility);
    }
    insert(client, keys);
    im_->log().notice("space replay skipped: accessibility=false, kept keys={}", {pub(characters(keys))});
    return false;  // the application types the space after them
  }
  // How many characters the client shows as marked: Hangul in Korean, the keys in English.
  const std::int64_t shownCount =
      characters(language == IMELanguage::korean ? buffer_.marked() : std::string_view(keys));
  buffer_.clear();
  const std::int64_t erased = discardMarked(client, shownCount);
  // The input method itself, at this moment.
  const std::optional<std::string> returnTo = deps.sources->currentID();
  // Characters the client left on screen are erased through the replayer before the delayed step
  // runs.
  if (erased > 0) (void)deps.replayer->erase(static_cast<int>(erased));
  // The rest runs after replayDelay on the main queue; if the controller is gone by then, the step
  // is dropped.
  deps.mainQueue.asyncAfter(replayDelay, [weak = weak_from_this(), client, sourceID, keys, returnTo, erased] {
    if (const auto self = weak.lock()) self->replayStep(client, sourceID, keys, returnTo, erased);
  });
  return true;  // Space is consumed
}

void PommelboxInputController::replayStep(const Client& client, const std::string& sourceID, const std::string& keys,
                                          const std::optional<std::string>& returnTo, std::int64_t erased) {
  const auto& deps = im_->dependencies();
  // The caret is only logged.
  const TextRange caret = client->selectedRange();
  im_->log().notice("replay start: caret={}/{}", {pub(logged(caret.location)), pub(caret.length)});

  // The replacement names only the target source and the keys; no screen text is expected.
  TypoSession::Replacement replacement;
  replacement.expectation = ScreenExpectation::none();
  replacement.replayInto = sourceID;
  replacement.keys = keys;
  // Set when the replay ends without typing, however soon that is.
  auto typedNothing = std::make_shared<bool>(false);
  const bool started =
      deps.replayer->apply(replacement, [weak = weak_from_this(), client, keys, typedNothing](bool replayed) {
        if (replayed) return;
        *typedNothing = true;
        // The switch was never seen: the word's marked text is gone and its
        // Space consumed, so it would be lost. It is typed as it came,
        // as when the replay does not start, and nothing waits to return.
        if (const auto self = weak.lock()) {
          self->im_->dependencies().returnWatcher->stop();
          self->restore(client, keys);
        } else {
          // With the controller gone, the keys and the consumed space go straight to the client.
          client->insertText(keys + " ", TextRange::none());
        }
      });
  bool watching = false;
  // The return watch starts only when the replay started, has not already ended without typing,
  // and the source to return to is known.
  if (started && !*typedNothing && returnTo) watching = deps.returnWatcher->start(*returnTo, returnWatchTimeout);
  // When no watch could start, Input Monitoring is requested once per input method (askedListen).
  if (started && !*typedNothing && !watching && !im_->askedListen) {
    im_->askedListen = true;
    (void)Permissions::requestInputMonitoring(*deps.events);
  }
  im_->log().notice("space replay source={} keys={} started={} returnWatch={} erased={}",
                    {pub(sourceID), pub(characters(keys)), pub(started), pub(watching), pub(erased)});
  // A replay that never started puts the word back as typed, together with its space.
  if (!started) restore(client, keys);
}

void PommelboxInputController::restore(const Client& client, const std::string& keys) {
  // The trailing space stands in for the Space that replay consumed.
  client->insertText(keys + " ", TextRange::none());
  // A word begun since then loses its marked text to the insertion: show it again.
  if (shownMarked_) {
    shownMarked_.reset();
    if (!buffer_.isEmpty()) show(client, im_->language());
  }
}

// Returns the characters still on screen: shownCount when marked text was shown and the length did
// not drop once it was cleared, else 0. Marked length 3 with length 10 then 10 gives 3; 10 then 7
// gives 0. An unknown length counts as not removed, and the caret is only logged.
std::int64_t PommelboxInputController::discardMarked(const Client& client, std::int64_t shownCount) {
  shownMarked_.reset();
  const TextRange marked = client->markedRange();
  const std::int64_t caretBefore = client->selectedRange().location;
  const std::int64_t lengthBefore = client->length();
  client->setMarkedText("", {0, 0}, TextRange::none(), false);
  const std::int64_t caretAfter = client->selectedRange().location;
  const std::int64_t lengthAfter = client->length();
  const bool showed = !marked.isNotFound() && marked.length > 0;
  const bool removed =
      lengthBefore != TextRange::notFound && lengthAfter != TextRange::notFound && lengthAfter < lengthBefore;
  const std::int64_t leftover = showed && !removed ? shownCount : 0;
  im_->log().notice(
      "discard marked: marked={} markedLoc={} caret={}->{} length={}->{} removed={} leftover={}",
      {pub(marked.length), pub(logged(marked.location)), pub(logged(caretBefore)), pub(logged(caretAfter)),
       pub(logged(lengthBefore)), pub(logged(lengthAfter)), pub(removed), pub(leftover)});
  return leftover;
}

void PommelboxInputController::commitComposition(const Client& sender) {
  // A composition ended by the client commits the pending word in the current language.
  if (sender) commitBuffer(sender);
}

// MARK: Layouts and activation

void PommelboxInputController::reloadLayouts() {
  // The version is recorded first, so handleEvent does not reload again until it changes.
  seenLayoutsVersion_ = im_->layoutsVersion();
  // Every caller checks that the buffer is empty first, so rebuilding it drops no word.
  buffer_ = KoreanIMEBuffer(im_->loadLayouts());
  // Remade for the new layouts, or left empty until the input method is ready to make one.
  resolver_ = im_->makeResolverIfReady(buffer_.layouts());
  std::vector<std::string> layouts;
  for (const auto& layout : buffer_.layouts()) layouts.push_back(KoreanIMEConfig::name(*layout));
  std::vector<std::string> languages;
  if (resolver_) {
    // Languages are listed only for the log.
    for (const auto& language : resolver_->decider().languages()) languages.emplace_back(language->id());
  }
  im_->log().notice("activate layouts={} languages={}",
                    {pub(joined(layouts)), pub(resolver_ ? joined(languages) : std::string("-"))});
}

void PommelboxInputController::activateServer(const Client& sender) {
  // This controller becomes the input method's active one; deactivateServer clears that only while
  // it still is.
  im_->setActive(shared_from_this());
  activeClient_ = sender;
  // Changes made while another client had the focus take effect now.
  if (buffer_.isEmpty()) reloadLayouts();
}

void PommelboxInputController::deactivateServer(const Client&) {
  // Another controller may already be active; only this controller's own entry is cleared.
  if (im_->active().get() == this) im_->setActive(nullptr);
  activeClient_.reset();
}

// MARK: Menu

platform::Menu PommelboxInputController::menu() {
  using platform::MenuItem;
  // The toggle comes first, then a separator, a disabled heading, and one item per selectable
  // source carrying its ID.
  platform::Menu menu{menuTitle, {}};
  menu.items.push_back(
      MenuItem{.title = autoConvertTitle, .action = toggleAutoConvertAction, .checked = im_->autoConvert()});
  menu.items.push_back(MenuItem::separator());
  menu.items.push_back(MenuItem{.title = primaryHeading, .enabled = false});

  const std::string primaryName = KoreanIMEConfig::name(*buffer_.primaryLayout());
  // The stored text itself: only "english" is english, anything else (or nothing) korean.
  const bool english = im_->language() == IMELanguage::english;
  bool englishChecked = false;
  for (const InputSourceInfo& source : im_->selectableSources()) {
    bool checked = false;
    if (const auto layout = KoreanLayoutCatalog::layout(source.id)) {
      // A Korean source is checked in Korean when its layout's name matches the primary layout's,
      // so several sources sharing that name are all checked; other sources stay unchecked.
      checked = !english && KoreanIMEConfig::name(**layout) == primaryName;
    } else if (PommelIMEBridge::isEnglishSource(source.id)) {
      // At most one English layout carries the mark: the first.
      checked = english && !englishChecked;
      englishChecked = englishChecked || checked;
    }
    menu.items.push_back(MenuItem{.title = source.name,
                                  .action = selectPrimaryAction,
                                  .checked = checked,
                                  .representedObject = platform::PlistValue(source.id)});
  }
  return menu;
}

void PommelboxInputController::performMenuAction(const platform::MenuItem& item) {
  // Any other action is ignored.
  if (item.action == toggleAutoConvertAction) {
    toggleAutoConvert();
  } else if (item.action == selectPrimaryAction) {
    selectPrimary(&item);
  }
}

// Flips the stored setting and broadcasts it; a word being composed is left as it is.
void PommelboxInputController::toggleAutoConvert() {
  const bool on = !im_->autoConvert();
  im_->setAutoConvert(on);
  im_->log().notice("autoConvert={}", {pub(on)});
  im_->broadcastState();
}

void PommelboxInputController::selectPrimary(const platform::MenuItem* sender) {
  // Items without a text represented object are ignored.
  if (sender == nullptr || !sender->representedObject || sender->representedObject->text() == nullptr) return;
  im_->applyPrimary(*sender->representedObject->text());
  // Between words the new primary takes effect at once; otherwise the word being composed keeps
  // its layouts.
  if (buffer_.isEmpty()) reloadLayouts();
}

}  // namespace pommelbox
