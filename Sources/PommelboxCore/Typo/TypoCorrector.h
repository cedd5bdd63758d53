#pragma once
// Live typo correction's decisions: every key press of the session becomes a
// keystroke of the typing session for the current source (a Latin layout or
// a Korean one); when a word ends in a way the session would replace, and
// correction is allowed at that moment, the corrector checks the text on
// screen a moment later (0.04 s, so that the application has shown the
// space) and hands the verified replacement to the replacer.
//
// Correction is allowed only on a watched Latin layout or a Korean layout,
// never in an excluded application, under secure input, in a field that is
// not a text field or in a password field. Any key press, click or reset
// between a word's end and the deferred check cancels it.
//
// Everything runs on the main thread; deferred work holds the corrector
// weakly. A character key costs no allocation while the context is
// unchanged: the languages' signature and the exceptions are prepared when
// the context is set.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/ScreenSnippet.h"
#include "PommelboxCore/Typo/TypingLanguage.h"
#include "PommelboxCore/Typo/TypoSession.h"

namespace platform {
class WeakDispatchQueue;
}

namespace pommelbox {

class EnglishModel;
class TypoReplacing;

// What the app tells the corrector about where the user types.
struct TypoCorrectionContext {
  std::optional<std::string> frontmostBundleID;
  std::unordered_set<std::string> excludedBundleIDs;
  // The languages a mistyped word may belong to, in order of preference.
  TypingLanguageList languages;
  // Words never corrected, in any case.
  std::unordered_set<std::string> exceptions;
  // On Korean sources, also fix common misspellings of a word ended by Space.
  bool koreanSpelling = false;
};

class TypoCorrector : public std::enable_shared_from_this<TypoCorrector> {
 public:
  // The Latin layouts on which mistyped foreign words are looked for.
  static constexpr std::array<std::string_view, 3> qwertyLatinSources{
      "com.apple.keylayout.ABC", "com.apple.keylayout.US", "com.apple.keylayout.USExtended"};
  static constexpr double settleDelay = 0.04;
  static constexpr float englishScoreFloor = -2.6f;

  using EnglishProvider = std::function<std::shared_ptr<const EnglishModel>()>;
  // A view of the current source's id, valid until the next call.
  using SourceReader = std::function<std::optional<std::string_view>()>;
  using ScreenReader = std::function<std::optional<ScreenSnippet>(int limit)>;
  using Scheduler = std::function<void(std::function<void()>)>;

  struct Dependencies {
    EnglishProvider english;                   // answers none until the model is loaded
    std::shared_ptr<TypoReplacing> replacer;   // required
    std::function<bool()> secureInputEnabled;  // empty: never on
    SourceReader currentInputSourceID;         // empty: none
    std::function<bool()> textFocused;         // empty: always a text field
    ScreenReader screenText;                   // empty: nothing readable
    Scheduler schedule;                        // required (see defaultSchedule)
    platform::UptimeClock clock;               // empty: the system uptime
  };

  // Runs the work on the main queue `settleDelay` from now.
  static Scheduler defaultSchedule(platform::WeakDispatchQueue mainQueue);

  static std::shared_ptr<TypoCorrector> create(Dependencies dependencies);
  explicit TypoCorrector(Dependencies dependencies);
  TypoCorrector(const TypoCorrector&) = delete;
  TypoCorrector& operator=(const TypoCorrector&) = delete;

  // One key press; `characters` is what it typed.
  void handle(std::uint16_t keyCode, std::uint64_t flags, std::string_view characters);
  // Ends the current words and cancels deferred work.
  void reset();

  const TypoCorrectionContext& context() const { return context_; }
  // A change of frontmost application resets the Latin session.
  void setContext(TypoCorrectionContext context);

  // The uptime of the last key press (the replacer's key clock).
  double lastKeyAt() const { return lastKeyAt_; }
  std::uint64_t inputCounter() const { return inputCounter_; }
  // The sessions made so far (null before the first key on such a source).
  const TypoSession* latinSession() const { return session_.get(); }
  const TypoSession* koreanSession() const { return koreanSession_.get(); }

 private:
  TypoSession* currentSession();
  TypoSession* currentKoreanSession(std::string_view sourceID, const KoreanLayoutRef& layout);
  std::shared_ptr<const TypoDecider> makeDecider(std::shared_ptr<const EnglishModel> model) const;
  bool allowed(std::optional<std::string_view> sourceID, bool koreanLayout) const;
  bool allowedNow() const;
  void scheduleReplacement(TypoSession::Replacement replacement);
  void scheduleSpellingCheck();
  void applyVerified(const TypoSession::Replacement& replacement);
  void applySpelling();

  Dependencies deps_;
  TypoCorrectionContext context_;
  std::vector<std::string> contextSignature_;
  std::shared_ptr<const TypoSession::Exceptions> exceptions_;
  std::unique_ptr<TypoSession> session_;
  std::vector<std::string> sessionSignature_;
  std::unique_ptr<TypoSession> koreanSession_;
  std::optional<std::string> koreanSessionSource_;
  std::uint64_t inputCounter_ = 0;
  double lastKeyAt_ = 0;
};

}  // namespace pommelbox
