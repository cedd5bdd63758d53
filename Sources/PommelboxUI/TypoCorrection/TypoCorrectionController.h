#pragma once
// The app's side of live typo correction: it keeps the feature's settings
// (on/off, excluded apps, exception words, Korean spelling) in the
// defaults, loads the English word model once off the main thread, hands
// the corrector a fresh context whenever the settings, the front app or the
// typing languages may have changed, starts and stops the correction tap as
// the switch and the two permissions it needs allow, and publishes one
// localised notice.
//
//   auto typo = TypoCorrectionController::create({.tap = tap, .corrector = corrector, ...});
//   typo->start();                       // at launch: runs the tap when switched on
//   typo->frontmostAppChanged(bundleID);
//   typo->addException("kubectl");       // false: refused, nothing changes
//
// Starting. A tap that cannot start (Accessibility or Input Monitoring
// missing) is met in two ways: at launch, with the feature stored as on,
// `isEnabled` stays true and only the notice shows, so that the permission
// retry (retryIfNeeded, every 2 s) starts the tap once both permissions
// are there; when the user switches the feature on, `isEnabled` goes back
// to false without being written and each missing permission is asked for.
//
// The English model. The word list is read and indexed on a background
// queue, at most one load at a time, only when the feature is started or
// switched on; the result lands in the shared EnglishModelBox on the main
// queue. A failed load leaves the box empty and the next start tries again.
// The corrector asks the box at each use, so nothing waits for the load.
//
// Defaults are read once, when the controller is made: a value of another
// kind reads as the default, a list with an element that is no text counts
// as absent; stored words are not checked again.
//
// Main thread only; every callback it gives out holds it weakly.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Typo/TypingLanguage.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionControlling.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionSettings.h"

namespace platform {
class DefaultsDomain;
}  // namespace platform

namespace pommelbox {

class EnglishModel;
class TypoCorrectionTapControlling;
class TypoCorrector;
struct TypoCorrectionContext;

// The one English model the controller loads and the corrector reads.
// Changed on the main thread only.
class EnglishModelBox {
 public:
  std::shared_ptr<const EnglishModel> value;
};

class TypoCorrectionController final : public TypoCorrectionControlling,
                                       public std::enable_shared_from_this<TypoCorrectionController> {
 public:
  static constexpr const char* enabledKey = TypoCorrectionSettings::enabledKey;
  static constexpr const char* excludedKey = TypoCorrectionSettings::excludedKey;
  static constexpr const char* exceptionsKey = TypoCorrectionSettings::exceptionsKey;
  static constexpr const char* koreanSpellingKey = TypoCorrectionSettings::koreanSpellingKey;
  // In user-perceived characters.
  static constexpr std::size_t minExceptionLength = 2;
  static constexpr std::size_t maxExceptionLength = 40;

  struct Dependencies {
    std::shared_ptr<TypoCorrectionTapControlling> tap;
    std::shared_ptr<TypoCorrector> corrector;
    std::shared_ptr<EnglishModelBox> modelBox;
    // The tap needs both permissions; a switch-on that fails asks for each
    // one that is missing.
    std::function<bool()> accessibilityGranted;
    std::function<bool()> inputMonitoringGranted;
    std::function<void()> requestAccessibility;
    std::function<void()> requestInputMonitoring;
    // The typing languages of the enabled input sources, asked afresh.
    std::function<TypingLanguageList()> languages;
    // Reads and indexes the word list; runs on `loadQueue`. None when the
    // list cannot be read.
    std::function<std::shared_ptr<const EnglishModel>()> loadModel;
    // Where the loaded model is handed over.
    platform::WeakDispatchQueue mainQueue;
    // Where the model is built; none: a queue of the controller's own, made
    // at the first load.
    std::shared_ptr<platform::DispatchQueue> loadQueue;
    std::shared_ptr<platform::DefaultsDomain> settings;
  };

  // Reads the settings and sets the tap's stop report; neither loads the
  // model, nor gives the corrector a context, nor starts the tap.
  static std::shared_ptr<TypoCorrectionController> create(Dependencies dependencies);
  // Keeps nothing: an in-memory domain of its own, a tap that never runs, a
  // corrector that never corrects, no typing languages and no model;
  // permissions count as granted.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<TypoCorrectionController> ephemeral(platform::WeakDispatchQueue mainQueue);

  ~TypoCorrectionController() override;

  bool isEnabled() const override { return isEnabled_.get(); }
  bool isActive() const { return isEnabled(); }
  const std::optional<std::string>& notice() const override { return notice_.get(); }
  const std::vector<std::string>& excludedBundleIDs() const { return settings_.excluded.get(); }
  // As the user entered them, in list order.
  const std::vector<std::string>& exceptionWords() const override { return settings_.exceptions.get(); }
  bool koreanSpellingEnabled() const override { return settings_.koreanSpelling.get(); }
  // A model load is under way.
  bool isLoadingModel() const { return loading_; }

  // The context the corrector is given, built afresh.
  TypoCorrectionContext context() const;

  void start();
  void retryIfNeeded();
  void shutdown();

  void frontmostAppChanged(std::optional<std::string> bundleID) override;
  void setEnabled(bool enabled) override;
  void setKoreanSpelling(bool enabled) override;

  // Trimmed of white space and line breaks; refused (false, nothing
  // changes) unless it is one word of 2 to 40 characters that is not
  // listed yet, ignoring case.
  bool addException(std::string_view word) override;
  // Every entry equal to it ignoring case; writes and refreshes in any case.
  void removeException(std::string_view word) override;

  void addExcluded(std::string_view bundleID);
  void removeExcluded(std::string_view bundleID);
  void resetExcluded();

 public:
  TypoCorrectionController(platform::Passkey<TypoCorrectionController>, Dependencies dependencies);

 private:
  bool permissionsGranted() const;
  void loadModelIfNeeded();
  void refreshContext();
  std::optional<std::string> noticeForLayouts() const;
  void setNotice(std::optional<std::string> notice);
  void tapStopped();

  Dependencies deps_;
  platform::Published<bool> isEnabled_{this, false};
  platform::Published<std::optional<std::string>> notice_{this, std::nullopt};
  TypoCorrectionSettings settings_;
  std::optional<std::string> frontmostBundleID_;
  bool loading_ = false;
};

}  // namespace pommelbox
