/*
 * Runs live typo correction through an event tap and a corrector. It keeps the user's choices in a
 * defaults domain and reduces permission and layout state to one optional notice. Each settings
 * change ends by rebuilding the corrector's context from the exceptions, excluded bundle IDs,
 * languages, frontmost app and spelling flag. The English model is loaded lazily on a background
 * queue and stored into a shared box on the main queue. Instances come from create(), which wires
 * the tap's stop callback; ephemeral() builds one whose tap, replacer and model loading do
 * nothing.
 */
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"

#include <algorithm>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Typo/TypoReplacing.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureSettings.h"

namespace pommelbox {

namespace {

// Replaces nothing: ephemeral()'s corrector never corrects.
class NoTypoReplacer final : public TypoReplacing {
 public:
  bool apply(const TypoSession::Replacement&, ReplayFinished) override { return false; }
};

// Works on whole code points rather than bytes, so whitespace outside ASCII is tested as
// characters.
bool holdsWhitespace(std::string_view text) {
  const std::u32string codePoints = platform::unicode::toUtf32(text);
  return std::any_of(codePoints.begin(), codePoints.end(),
                     [](char32_t c) { return platform::unicode::isWhitespace(c); });
}

}  // namespace

std::shared_ptr<TypoCorrectionController> TypoCorrectionController::create(Dependencies dependencies) {
  auto controller = std::make_shared<TypoCorrectionController>(platform::Passkey<TypoCorrectionController>{},
                                                               std::move(dependencies));
  // The tap's callback holds only a weak pointer while the controller owns the tap; a stop
  // reported after destruction does nothing.
  std::weak_ptr<TypoCorrectionController> weak = controller;
  controller->deps_.tap->onStopped = [weak] {
    if (auto self = weak.lock()) self->tapStopped();
  };
  return controller;
}

std::shared_ptr<TypoCorrectionController> TypoCorrectionController::ephemeral(platform::WeakDispatchQueue mainQueue) {
  return create({
      .tap = std::make_shared<NoTypoCorrectionTap>(),
      .corrector = TypoCorrector::create({.english = [] { return std::shared_ptr<const EnglishModel>(); },
                                          .replacer = std::make_shared<NoTypoReplacer>(),
                                          .secureInputEnabled = [] { return false; },
                                          .currentInputSourceID = [] { return std::optional<std::string_view>(); },
                                          .textFocused = [] { return true; },
                                          .screenText = [](int) { return std::optional<ScreenSnippet>(); },
                                          .schedule = TypoCorrector::defaultSchedule(mainQueue)}),
      .modelBox = std::make_shared<EnglishModelBox>(),
      .accessibilityGranted = [] { return true; },
      .inputMonitoringGranted = [] { return true; },
      .requestAccessibility = [] {},
      .requestInputMonitoring = [] {},
      .languages = [] { return TypingLanguageList{}; },
      .loadModel = [] { return std::shared_ptr<const EnglishModel>(); },
      .mainQueue = mainQueue,
      .settings = platform::DefaultsDomain::ephemeral("pommelbox.typo.ephemeral." + platform::newUuidString()),
  });
}

TypoCorrectionController::TypoCorrectionController(platform::Passkey<TypoCorrectionController>,
                                                   Dependencies dependencies)
    : deps_(std::move(dependencies)), settings_(this, deps_.settings) {
  // Only the stored flag is read here; the tap is not started until start() or setEnabled().
  isEnabled_.set(settings_.storedEnabled());
}

TypoCorrectionController::~TypoCorrectionController() = default;

TypoCorrectionContext TypoCorrectionController::context() const {
  TypoCorrectionContext c;
  c.frontmostBundleID = frontmostBundleID_;
  c.excludedBundleIDs = {excludedBundleIDs().begin(), excludedBundleIDs().end()};
  c.languages = deps_.languages();
  // Exceptions are lowercased so that matching ignores case.
  for (const std::string& word : exceptionWords()) c.exceptions.insert(platform::unicode::lowercased(word));
  c.koreanSpelling = koreanSpellingEnabled();
  return c;
}

void TypoCorrectionController::refreshContext() { deps_.corrector->setContext(context()); }

bool TypoCorrectionController::permissionsGranted() const {
  return deps_.accessibilityGranted() && deps_.inputMonitoringGranted();
}

std::optional<std::string> TypoCorrectionController::noticeForLayouts() const {
  // No typing languages gives the missing-source notice; otherwise the notice is cleared.
  if (deps_.languages().empty()) return L10n::t(L10n::Key::typoNoKoreanSource);
  return std::nullopt;
}

void TypoCorrectionController::setNotice(std::optional<std::string> notice) {
  // Comparing first avoids publishing a change when the notice is the same.
  if (notice_.get() != notice) notice_.set(std::move(notice));
}

void TypoCorrectionController::tapStopped() {
  // A tap stopping while the feature is off leaves the notice alone.
  if (isEnabled()) setNotice(L10n::t(L10n::Key::typoTapStopped));
}

void TypoCorrectionController::loadModelIfNeeded() {
  // Skips the load while a model is in the box or a load is in flight. If the load returns no
  // model, the box stays empty, and a later call tries again.
  if (deps_.modelBox->value || loading_) return;
  loading_ = true;
  // The queue's thread is started only when a model is loaded: most
  // controllers (a switched-off feature, a preview) never need it.
  if (!deps_.loadQueue) deps_.loadQueue = std::make_shared<platform::DispatchQueue>("pommelbox.typo.englishModel");
  std::weak_ptr<TypoCorrectionController> weak = weak_from_this();
  deps_.loadQueue->async([weak, load = deps_.loadModel, mainQueue = deps_.mainQueue] {
    std::shared_ptr<const EnglishModel> model = load();
    // The box and loading_ are written only on the main queue. If the controller is gone by then,
    // the model is dropped.
    mainQueue.async([weak, model = std::move(model)] {
      if (auto self = weak.lock()) {
        self->deps_.modelBox->value = model;
        self->loading_ = false;
      }
    });
  });
}

// A tap that fails to start leaves isEnabled and the stored flag unchanged and only shows the
// permission notice.
void TypoCorrectionController::start() {
  if (!isEnabled()) return;
  loadModelIfNeeded();
  refreshContext();
  if (deps_.tap->start())
    setNotice(noticeForLayouts());
  else
    setNotice(L10n::t(L10n::Key::typoNoPermission));
}

// Reconciles the tap with permissions. Granted and stopped: restart, and refresh the notice on
// success. Granted and running: nothing changes. Not granted: stop a running tap and show the
// permission notice, for example after a permission is revoked while typing.
void TypoCorrectionController::retryIfNeeded() {
  if (!isEnabled()) return;
  const bool granted = permissionsGranted();
  const bool running = deps_.tap->isRunning();
  if (granted) {
    if (!running && deps_.tap->start()) setNotice(noticeForLayouts());
    return;
  }
  if (running) deps_.tap->stop();
  setNotice(L10n::t(L10n::Key::typoNoPermission));
}

void TypoCorrectionController::shutdown() { deps_.tap->stop(); }

void TypoCorrectionController::frontmostAppChanged(std::optional<std::string> bundleID) {
  frontmostBundleID_ = std::move(bundleID);
  refreshContext();
}

void TypoCorrectionController::setEnabled(bool enabled) {
  // Turning off always succeeds: the flag is cleared in memory and in storage, the tap stops and
  // the notice clears.
  if (!enabled) {
    isEnabled_.set(false);
    settings_.storedEnabled.set(false);
    deps_.tap->stop();
    setNotice(std::nullopt);
    return;
  }
  loadModelIfNeeded();
  refreshContext();
  // Turning on counts only if the tap starts. The flag is set in memory and in storage only after
  // that.
  if (deps_.tap->start()) {
    isEnabled_.set(true);
    settings_.storedEnabled.set(true);
    setNotice(noticeForLayouts());
    return;
  }
  // The stored choice stays as it was: the user has not got the feature.
  isEnabled_.set(false);
  // Each missing permission has its own prompt; asking only for
  // Accessibility would leave a user without Input Monitoring stuck.
  if (!deps_.accessibilityGranted()) deps_.requestAccessibility();
  if (!deps_.inputMonitoringGranted()) deps_.requestInputMonitoring();
  setNotice(L10n::t(L10n::Key::typoNoPermission));
}

void TypoCorrectionController::setKoreanSpelling(bool enabled) {
  settings_.koreanSpelling.set(enabled);
  refreshContext();
}

// Trims the word, then requires a grapheme count within the bounds, no whitespace inside and no
// stored word equal to it ignoring case. " Foo " becomes "Foo" and is refused if "foo" is stored;
// otherwise it is stored as trimmed, with its case kept.
bool TypoCorrectionController::addException(std::string_view word) {
  const std::string_view trimmed = text_rules::trimmingWhitespaceAndNewlines(word);
  const std::size_t length = platform::unicode::graphemeCount(trimmed);
  if (length < minExceptionLength || length > maxExceptionLength) return false;
  if (holdsWhitespace(trimmed)) return false;
  const auto& words = exceptionWords();
  if (std::any_of(words.begin(), words.end(),
                  [&](const std::string& w) { return feature_settings::equalIgnoringCase(w, trimmed); })) {
    return false;
  }
  std::vector<std::string> next = words;
  next.emplace_back(trimmed);
  settings_.exceptions.set(std::move(next));
  refreshContext();
  return true;
}

void TypoCorrectionController::removeException(std::string_view word) {
  settings_.exceptions.set(feature_settings::removingIgnoringCase(exceptionWords(), word));
  refreshContext();
}

void TypoCorrectionController::addExcluded(std::string_view bundleID) {
  auto next = feature_settings::addingExcluded(excludedBundleIDs(), bundleID);
  // addingExcluded gives nothing when it refuses the ID, and then neither the settings nor the
  // context change.
  if (!next) return;
  settings_.excluded.set(std::move(*next));
  refreshContext();
}

void TypoCorrectionController::removeExcluded(std::string_view bundleID) {
  settings_.excluded.set(feature_settings::removingIgnoringCase(excludedBundleIDs(), bundleID));
  refreshContext();
}

void TypoCorrectionController::resetExcluded() {
  // Replaces the whole list with the defaults and drops any user additions.
  settings_.excluded.set(feature_settings::defaultExcludedBundleIDs());
  refreshContext();
}

}  // namespace pommelbox
