/*
 * Routes each key press to one of two typing sessions, a Latin one rebuilt when the languages
 * change and a Korean one rebuilt when the Korean source changes, and defers any resulting
 * replacement through the scheduler. inputCounter_ is shared by handle, reset and the deferred
 * work: every key press or reset bumps it, and deferred work acts only if it is unchanged and
 * correction is still allowed. The deferred work then reads the screen, verifies the expected text
 * and passes the replacement to the replacer.
 */
#include "PommelboxCore/Typo/TypoCorrector.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/InputSources/PommelIMEIdentifiers.h"
#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/KoreanSpelling.h"
#include "PommelboxCore/Typo/ReplacementVerifier.h"
#include "PommelboxCore/Typo/TypoDecider.h"
#include "PommelboxCore/Typo/TypoKeyMapper.h"
#include "PommelboxCore/Typo/TypoReplacing.h"

namespace pommelbox {

namespace {

// One text per language; a language typed on Korean layouts also names
// them, so that a change of layouts counts as a change of languages.
std::vector<std::string> signatureOf(const TypingLanguageList& languages) {
  // A language with id "ko" and two Korean layouts yields "ko:" followed by the two type names
  // joined by a comma; a language with no layouts yields just its id, such as "ja".
  std::vector<std::string> out;
  out.reserve(languages.size());
  for (const TypingLanguageRef& language : languages) {
    std::string entry(language->id());
    const auto layouts = language->particleLayouts();
    if (!layouts.empty()) {
      entry += ':';
      for (std::size_t i = 0; i < layouts.size(); ++i) {
        if (i > 0) entry += ',';
        entry += layouts[i]->typeName();
      }
    }
    out.push_back(std::move(entry));
  }
  return out;
}

bool isWatchedLatinSource(std::string_view id) {
  return std::find(TypoCorrector::qwertyLatinSources.begin(), TypoCorrector::qwertyLatinSources.end(), id) !=
         TypoCorrector::qwertyLatinSources.end();
}

}  // namespace

TypoCorrector::Scheduler TypoCorrector::defaultSchedule(platform::WeakDispatchQueue mainQueue) {
  // The work runs settleDelay (0.04 s) after the call, on the captured queue.
  return [mainQueue](std::function<void()> work) { mainQueue.asyncAfter(settleDelay, std::move(work)); };
}

std::shared_ptr<TypoCorrector> TypoCorrector::create(Dependencies dependencies) {
  return std::make_shared<TypoCorrector>(std::move(dependencies));
}

TypoCorrector::TypoCorrector(Dependencies dependencies) : deps_(std::move(dependencies)) {
  // Only the replacer and the scheduler have no fallback; every other empty dependency is filled
  // in below, so later calls need no emptiness checks.
  if (!deps_.replacer || !deps_.schedule) throw std::invalid_argument("TypoCorrector needs a replacer and a scheduler");
  if (!deps_.english) deps_.english = [] { return std::shared_ptr<const EnglishModel>(); };
  if (!deps_.secureInputEnabled) deps_.secureInputEnabled = [] { return false; };
  if (!deps_.currentInputSourceID) deps_.currentInputSourceID = [] { return std::optional<std::string_view>(); };
  if (!deps_.textFocused) deps_.textFocused = [] { return true; };
  if (!deps_.screenText) deps_.screenText = [](int) { return std::optional<ScreenSnippet>(); };
  if (!deps_.clock) deps_.clock = platform::systemUptime;
  // Builds the signature and an empty exception set, so exceptions_ is never null.
  setContext({});
}

void TypoCorrector::setContext(TypoCorrectionContext context) {
  // Compared before context_ is overwritten, so only a real change of frontmost application
  // resets, and only the Latin session.
  const bool otherApplication = context.frontmostBundleID != context_.frontmostBundleID;
  context_ = std::move(context);
  contextSignature_ = signatureOf(context_.languages);
  auto exceptions = std::make_shared<TypoSession::Exceptions>();
  // Exceptions are stored lower-cased, and a fresh shared set is made each time, so a session
  // already holding the old set keeps it unchanged.
  for (const std::string& word : context_.exceptions) exceptions->insert(text::lowercased(word));
  exceptions_ = std::move(exceptions);
  if (otherApplication && session_) session_->handle(TypoSession::Input::reset());
}

void TypoCorrector::reset() {
  // Bumping the counter makes any pending deferred work drop itself.
  ++inputCounter_;
  if (session_) session_->handle(TypoSession::Input::reset());
  if (koreanSession_) koreanSession_->handle(TypoSession::Input::reset());
}

std::shared_ptr<const TypoDecider> TypoCorrector::makeDecider(std::shared_ptr<const EnglishModel> model) const {
  return std::make_shared<const TypoDecider>(std::move(model), context_.languages, englishScoreFloor);
}

TypoSession* TypoCorrector::currentSession() {
  auto model = deps_.english();
  // There is no session until the English model is loaded, or while there are no languages; keys
  // on Latin sources are then ignored.
  if (!model || context_.languages.empty()) return nullptr;
  // The session is reused while the signature matches, so its words survive a setContext that
  // changes no language or layout.
  if (!session_ || sessionSignature_ != contextSignature_) {
    session_ = std::make_unique<TypoSession>(makeDecider(std::move(model)), std::nullopt, deps_.clock);
    sessionSignature_ = contextSignature_;
  }
  return session_.get();
}

TypoSession* TypoCorrector::currentKoreanSession(std::string_view sourceID, const KoreanLayoutRef& layout) {
  auto model = deps_.english();
  if (!model || context_.languages.empty()) return nullptr;
  // Keyed on the source id only: a different Korean source starts a fresh session with its own
  // layout.
  if (!koreanSession_ || koreanSessionSource_ != sourceID) {
    koreanSession_ = std::make_unique<TypoSession>(makeDecider(std::move(model)), layout, deps_.clock);
    koreanSessionSource_ = std::string(sourceID);
  }
  return koreanSession_.get();
}

void TypoCorrector::handle(std::uint16_t keyCode, std::uint64_t flags, std::string_view characters) {
  // Counted before any early return, so even an ignored key cancels deferred work.
  ++inputCounter_;
  lastKeyAt_ = deps_.clock();
  const std::optional<std::string_view> sourceID = deps_.currentInputSourceID();
  if (sourceID && sourceID->starts_with(PommelIMEBridge::sourceIDPrefix)) return;

  const std::optional<KoreanLayoutRef> layout = KoreanLayoutCatalog::layout(sourceID);
  TypoSession* session = nullptr;
  std::optional<TypoSession::Input> input;
  if (!layout) {
    if (!sourceID || !isWatchedLatinSource(*sourceID)) return;
    // Latin sources pass the typed characters; the Korean mapping below uses only the key code and
    // flags.
    input = TypoKeyMapper::map(keyCode, flags, characters);
    session = currentSession();
    if (!session) return;
  } else {
    input = TypoKeyMapper::mapForKoreanSource(keyCode, flags);
    session = currentKoreanSession(*sourceID, *layout);
  }

  std::optional<TypoSession::Replacement> replacement;
  if (session) {
    session->setExceptions(exceptions_);
    replacement = session->handle(*input);
  }
  if (!replacement) {
    const auto* boundary = std::get_if<TypoSession::Input::Boundary>(&input->value);
    // The spelling check is scheduled only when no replacement was proposed, on a Korean layout
    // with the setting on, after a Space; this holds even when no Korean session could be made.
    if (layout && context_.koreanSpelling && boundary && boundary->character == " " && allowed(sourceID, true)) {
      scheduleSpellingCheck();
    }
    return;
  }
  if (allowed(sourceID, layout.has_value())) scheduleReplacement(std::move(*replacement));
}

bool TypoCorrector::allowed(std::optional<std::string_view> sourceID, bool koreanLayout) const {
  // Checks run in order: excluded application, secure input, unknown source, unwatched Latin
  // source, then focus.
  if (context_.frontmostBundleID && context_.excludedBundleIDs.contains(*context_.frontmostBundleID)) return false;
  if (deps_.secureInputEnabled()) return false;
  if (!sourceID) return false;
  if (!koreanLayout && !isWatchedLatinSource(*sourceID)) return false;
  return deps_.textFocused();
}

bool TypoCorrector::allowedNow() const {
  const std::optional<std::string_view> sourceID = deps_.currentInputSourceID();
  // Re-reads the source when the work runs, so switching source during the delay can cancel it.
  return allowed(sourceID, KoreanLayoutCatalog::layout(sourceID).has_value());
}

void TypoCorrector::scheduleReplacement(TypoSession::Replacement replacement) {
  // Example: a word ends at counter 7 and this work is scheduled; another key press makes the
  // counter 8 before the delay ends, so the work returns without acting. The weak pointer makes it
  // do nothing once the corrector is gone.
  deps_.schedule([weak = weak_from_this(), counter = inputCounter_, replacement = std::move(replacement)] {
    const auto self = weak.lock();
    if (!self || self->inputCounter_ != counter || !self->allowedNow()) return;
    self->applyVerified(replacement);
  });
}

void TypoCorrector::scheduleSpellingCheck() {
  deps_.schedule([weak = weak_from_this(), counter = inputCounter_] {
    const auto self = weak.lock();
    if (!self || self->inputCounter_ != counter || !self->allowedNow()) return;
    self->applySpelling();
  });
}

void TypoCorrector::applyVerified(const TypoSession::Replacement& replacement) {
  const auto screen = deps_.screenText(ReplacementVerifier::window);
  if (!screen) return;
  // No count means the screen does not show the expected text, so nothing is replaced; otherwise
  // the replacement is sent with the delete count found on screen.
  const auto count = ReplacementVerifier::deleteCount(replacement.expectation, *screen);
  if (!count) return;
  deps_.replacer->apply(replacement.with(*count));
}

void TypoCorrector::applySpelling() {
  const auto screen = deps_.screenText(ReplacementVerifier::window);
  if (!screen) return;
  const auto fix = KoreanSpelling::correction(*screen);
  if (!fix) return;
  TypoSession::Replacement replacement;
  // No expectation is set, since the correction was derived from the screen text just read.
  replacement.expectation = ScreenExpectation::none();
  replacement.deleteCount = fix->deleteCount;
  replacement.text = fix->text;
  deps_.replacer->apply(replacement);
}

}  // namespace pommelbox
