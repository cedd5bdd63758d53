#pragma once
// Turns a replacement into synthetic key events, each carrying the
// program's marker so that its own taps ignore them, posted at the
// annotated session tap location:
//   - without a replay: Delete presses, the text in one Unicode key press,
//     then Space when the text ended with one;
//   - with a replay: select the target source, wait up to 0.4 s for it to
//     become current, then the Deletes, the keys (as US letter keys, for the
//     target's input method to compose: TypoKeyMapper's letter keys), the
//     text and Space. From a plain
//     keyboard layout the word is erased before the switch. A replay that
//     ends without typing after its Deletes were posted types the erased
//     word back; one whose wait sees a key typed by the user posts nothing
//     more, so that the user's newest characters stay.
// Afterwards it selects the source the user goes on typing in (0.12 s
// later) and, for a Korean input method, makes the front application
// re-engage it by moving the focus to this program and back, unless the
// user typed meanwhile or "typoReengageIme" is false in the defaults.
//
// Everything runs on the main thread; delayed work runs on the main queue
// and holds the replacer weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Typo/TypoReplacing.h"

namespace platform {
class Accessibility;
class DefaultsDomain;
class EventSystem;
class Workspace;
struct RunningApplication;
}  // namespace platform

namespace pommelbox {

class InputSourceCatalog;

class LiveTypoReplacer final : public TypoReplacing, public std::enable_shared_from_this<LiveTypoReplacer> {
 public:
  static constexpr const char* reengageDefaultsKey = "typoReengageIme";
  static constexpr double replayWait = 0.4;
  static constexpr double pollInterval = 0.02;
  static constexpr double switchDelay = 0.12;
  static constexpr double reengageWait = 1.0;
  static constexpr double reactivateDelay = 0.06;
  static constexpr double returnDelay = 0.12;
  static constexpr std::string_view koreanInputMethodPrefix = "com.apple.inputmethod.Korean";

  struct Dependencies {
    std::shared_ptr<platform::EventSystem> events;
    std::shared_ptr<platform::Accessibility> accessibility;
    std::shared_ptr<InputSourceCatalog> sources;
    // Which application is in front, and this program; null: never
    // re-engages.
    std::shared_ptr<platform::Workspace> workspace;
    // The program's standard domain, where "typoReengageIme" lives.
    std::shared_ptr<platform::DefaultsDomain> defaults;
    platform::WeakDispatchQueue mainQueue;  // required
    platform::UptimeClock clock;            // empty: the system uptime
  };

  static std::shared_ptr<LiveTypoReplacer> create(Dependencies dependencies);
  LiveTypoReplacer(const LiveTypoReplacer&) = delete;
  LiveTypoReplacer& operator=(const LiveTypoReplacer&) = delete;

  using TypoReplacing::apply;
  bool apply(const TypoSession::Replacement& replacement, ReplayFinished finished) override;
  // Presses Delete `count` times; false (nothing posted) for a count that
  // is not positive or without Accessibility trust.
  bool erase(int count);

  // The uptime of the user's last real key press; answers 0 until set.
  void setLastKeyAt(std::function<double()> lastKeyAt) { lastKeyAt_ = std::move(lastKeyAt); }
  bool isReplaying() const { return replaying_; }
  // "typoReengageIme" when it holds a boolean; true otherwise.
  bool reengageEnabled() const;

  explicit LiveTypoReplacer(Dependencies dependencies);

 private:
  bool canPost() const;
  void press(std::uint16_t keyCode);
  void pressTimes(std::uint16_t keyCode, int count);
  void postText(std::string_view text);
  bool replay(const TypoSession::Replacement& replacement, ReplayFinished finished);
  void finishReplay(const TypoSession::Replacement& replacement, bool erasedEarly, double startedAt, bool switched,
                    const ReplayFinished& finished);
  void typeBack(const TypoSession::Replacement& replacement);
  void waitForSwitch(std::string target, double deadline, std::function<void(bool)> done);
  void switchSoon(const std::optional<std::string>& id);
  void reengage(const platform::RunningApplication& front, double startedAt);
  double now() const;

  Dependencies deps_;
  std::function<double()> lastKeyAt_;
  bool replaying_ = false;
};

}  // namespace pommelbox
