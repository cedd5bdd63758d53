/*
 * Implements the app-side controller of the input method. refresh turns the system's enabled
 * sources and the installer's answers into published status, sources, update flag and state. setUp
 * installs, activates and then polls on the injected scheduler until the status is ready. State
 * arrives through the handler registered by start. Local commands patch the published state right
 * after they are sent, so the menu changes before the broadcast confirms it.
 */
#include "PommelboxUI/InputMethod/InputMethodController.h"

#include <algorithm>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/KoreanIMEConfig.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

namespace {

bool isKoreanLayout(std::string_view sourceID) { return KoreanLayoutCatalog::layout(sourceID).has_value(); }

}  // namespace

std::function<bool(const std::string&)> InputMethodController::selectingThrough(
    std::shared_ptr<const InputSourceCatalog> catalog, std::shared_ptr<const PommelIMEInstaller> installer) {
  return [catalog = std::move(catalog), installer = std::move(installer)](const std::string& sourceID) {
    // The catalog is tried first; only a result other than selected falls back to the helper's own
    // select.
    if (catalog->select(sourceID) == SelectResult::selected()) return true;
    // The system may not list the input method yet; it can select itself.
    return installer->helperSelect();
  };
}

std::shared_ptr<InputMethodController> InputMethodController::create(Dependencies dependencies) {
  return std::make_shared<InputMethodController>(platform::Passkey<InputMethodController>{}, std::move(dependencies));
}

std::shared_ptr<InputMethodController> InputMethodController::ephemeral() {
  // A folder that is nowhere: /nonexistent is the system's name for a
  // folder that never exists. Nothing is carried, so the installer never
  // makes it, and nothing of the process (its TMPDIR) is asked.
  const std::string none = "/nonexistent/pommelime-none-" + platform::newUuidString();
  return create({
      .installer = std::make_shared<PommelIMEInstaller>(std::nullopt, none, PommelIMEInstaller::Dependencies{}),
      .enabledSources = [] { return std::vector<InputSourceInfo>{}; },
      .observeState = [](StateHandler) { return platform::Subscription(); },
      .send = [](std::string_view, std::optional<platform::PlistValue::Dictionary>) {},
      .currentSourceID = [] { return std::optional<std::string>(); },
      .selectSource = [](const std::string&) { return false; },
      .activate = [] {},
      .confirmEnabled = [] { return false; },
      .settings = platform::DefaultsDomain::ephemeral("pommelbox.ime.ephemeral." + platform::newUuidString()),
      .schedule = [](double, std::function<void()>) {},
      .openURL = [](const std::string&) {},
  });
}

InputMethodController::InputMethodController(platform::Passkey<InputMethodController>, Dependencies dependencies)
    : deps_(std::move(dependencies)), status_(this, deps_.installer->status({})), settings_(this, deps_.settings) {
  // Empty hooks are filled here, after deps_ has been moved in. Each default lambda copies the
  // installer pointer rather than capturing this.
  auto installer = deps_.installer;
  if (!deps_.activate) deps_.activate = [installer] { installer->registerAndEnable(); };
  if (!deps_.confirmEnabled) deps_.confirmEnabled = [installer] { return installer->helperIsEnabled(); };
  if (!deps_.selectSource) {
    deps_.selectSource = [installer](const std::string&) { return installer->helperSelect(); };
  }
}

InputMethodController::~InputMethodController() = default;

bool InputMethodController::isCurrent() const { return PommelIMEBridge::isIMESource(deps_.currentSourceID()); }

void InputMethodController::publishState(std::optional<State> state) {
  // Every broadcast is news to observers, also one that repeats the state.
  const bool same = state_.get() == state;
  state_.set(std::move(state));
  if (same) objectWillChange().send();
}

void InputMethodController::start() {
  // A second start returns at once, so each controller has one subscription and one starting deep
  // refresh.
  if (observer_) return;
  std::weak_ptr<InputMethodController> weak = weak_from_this();
  // The handler holds the controller weakly. It drops user info that does not parse into a State,
  // so a malformed broadcast leaves the last state in place.
  observer_ = deps_.observeState([weak](const std::optional<platform::PlistValue::Dictionary>& userInfo) {
    const std::optional<State> state = State::from(userInfo);
    if (!state) return;
    if (auto self = weak.lock()) self->publishState(*state);
  });
  refresh(true);
}

void InputMethodController::refresh(bool deep) {
  const std::vector<InputSourceInfo> enabled = deps_.enabledSources();
  // The deep query runs only when the input method is installed. Its answer is kept in
  // confirmedEnabled_ across later shallow refreshes.
  if (deep && deps_.installer->isInstalled()) confirmedEnabled_ = deps_.confirmEnabled();

  std::vector<std::string> ids;
  for (const InputSourceInfo& s : enabled) ids.push_back(s.id);
  const bool listed =
      std::any_of(ids.begin(), ids.end(), [](const std::string& id) { return PommelIMEBridge::isIMESource(id); });
  // The input method may say it is enabled before the system lists it.
  // Once the list shows it the answer has served: a later absence from the
  // list (the user disabled it) must count.
  if (listed)
    confirmedEnabled_ = false;
  else if (confirmedEnabled_)
    ids.emplace_back(PommelIMEBridge::inputSourceID);

  // Example: the list lacks the input method but confirmEnabled said yes, so its id was appended
  // and status can come out ready before the system lists it.
  const Status status = deps_.installer->status(ids);
  // Status was computed from the full list above; sources_ keeps only the system layouts, dropping
  // the input method's own ids.
  std::vector<InputSourceInfo> others;
  std::copy_if(enabled.begin(), enabled.end(), std::back_inserter(others),
               [](const InputSourceInfo& s) { return !PommelIMEBridge::isIMESource(s.id); });
  const bool update = deps_.installer->updateAvailable();

  // Each value is compared before it is set, so a refresh that finds nothing new leaves every
  // published value untouched.
  if (status != status_.get()) status_.set(status);
  if (others != sources_.get()) sources_.set(std::move(others));
  if (update != updateAvailable_.get()) updateAvailable_.set(update);

  if (status == Status::ready) {
    if (notice_.get()) notice_.set(std::nullopt);
    if (setupPhase_.get() == SetupPhase::needsManual) setupPhase_.set(SetupPhase::idle);
    // On reaching ready with no state, the stored state seeds it when there is a store. A state
    // request is also posted so the input method broadcasts its live state.
    if (!state_.get()) {
      if (deps_.store) publishState(PommelIMEBridge::storedState(deps_.store.get()));
      deps_.send(PommelIMEBridge::stateRequestName, std::nullopt);
    }
  } else if (state_.get()) {
    publishState(std::nullopt);
  }
}

void InputMethodController::setUp() {
  // A set-up already running, or an app that carries no input method, returns without changing
  // anything.
  if (setupPhase_.get() == SetupPhase::working || status() == Status::notBundled) return;
  setupPhase_.set(SetupPhase::working);
  notice_.set(std::nullopt);
  // The source in use before set-up is remembered so finishSetUp can start the input method in
  // that layout or language.
  std::optional<std::string> previous = deps_.currentSourceID();
  if (status() == Status::notInstalled || updateAvailable()) {
    // An install failure reveals the carried copy and ends in needsManual without activating. A
    // shallow refresh then publishes whatever status the files now give.
    try {
      deps_.installer->install();
    } catch (const PommelIMEInstaller::InstallError&) {
      deps_.installer->revealBundled();
      notice_.set(L10n::t(L10n::Key::imeInstallFailed));
      setupPhase_.set(SetupPhase::needsManual);
      refresh(false);
      return;
    }
  }
  deps_.activate();
  // Polling starts at attempt 0, which checks at once without waiting.
  waitUntilReady(std::move(previous), 0);
}

void InputMethodController::waitUntilReady(std::optional<std::string> previous, int attempt) {
  refresh(true);
  if (status() == Status::ready) {
    finishSetUp(previous);
    return;
  }
  // Example: attempt 25 is the 26th check. Failing it sets needsManual with the install-done
  // notice and leaves enabling to the user.
  if (attempt >= lastAttempt) {
    setupPhase_.set(SetupPhase::needsManual);
    notice_.set(L10n::t(L10n::Key::imeInstallDone));
    return;
  }
  // Attempts 5, 10, 15 and 20 activate again before the next check is scheduled. Attempt 0 does
  // not, because setUp has just activated.
  if (attempt > 0 && attempt % activationEvery == 0) deps_.activate();
  std::weak_ptr<InputMethodController> weak = weak_from_this();
  // previous is moved into the closure and carried to each next step. A controller that is gone
  // ends the chain.
  deps_.schedule(readinessInterval, [weak, previous = std::move(previous), attempt] {
    if (auto self = weak.lock()) self->waitUntilReady(previous, attempt + 1);
  });
}

void InputMethodController::finishSetUp(const std::optional<std::string>& previous) {
  // The input method starts in the layout or language the user was typing in.
  if (previous && (isKoreanLayout(*previous) || PommelIMEBridge::isEnglishSource(*previous))) {
    // The primary source is sent before the input method is selected, so the input method comes up
    // in that layout or language.
    selectPrimary(*previous);
  }
  deps_.selectSource(std::string(PommelIMEBridge::inputSourceID));
  notice_.set(std::nullopt);
  setupPhase_.set(SetupPhase::idle);
  refresh(false);
}

void InputMethodController::install() {
  try {
    deps_.installer->install();
    notice_.set(L10n::t(L10n::Key::imeInstallDone));
  } catch (const PommelIMEInstaller::InstallError&) {
    deps_.installer->revealBundled();
    notice_.set(L10n::t(L10n::Key::imeInstallFailed));
  }
  refresh(false);
}

void InputMethodController::selectIME() { deps_.selectSource(std::string(PommelIMEBridge::inputSourceID)); }

void InputMethodController::sendCommand(const PommelIMEBridge::Command& command, bool persist) {
  // A persisted command is written to the input method's domain before the notification is posted.
  if (persist) PommelIMEBridge::store(command, deps_.store.get());
  deps_.send(PommelIMEBridge::commandName, command.userInfo());
}

void InputMethodController::selectPrimary(const std::string& sourceID) {
  sendCommand({.primarySourceID = sourceID}, true);
  // Without a known state there is nothing to patch, but the command has still been sent.
  if (!state_.get()) return;
  State next = *state_.get();
  // A Korean layout sets the language to Korean along with that layout's name. An English source
  // only switches the language. Any other source leaves the state unpublished.
  if (const auto layout = KoreanLayoutCatalog::layout(sourceID)) {
    next.language = IMELanguage::korean;
    next.koreanLayout = KoreanIMEConfig::name(**layout);
  } else if (PommelIMEBridge::isEnglishSource(sourceID)) {
    next.language = IMELanguage::english;
  } else {
    return;
  }
  publishState(std::move(next));
}

void InputMethodController::setAutoConvert(bool on) {
  // Read before the command and any selection, so the branch below knows whether the user was
  // typing in the input method.
  const bool wasCurrent = isCurrent();
  sendCommand({.autoConvert = on}, true);
  if (state_.get()) {
    State next = *state_.get();
    next.autoConvert = on;
    publishState(std::move(next));
  }
  // Turning conversion on always selects the input method, whether or not it was current.
  if (on) {
    deps_.selectSource(std::string(PommelIMEBridge::inputSourceID));
  } else if (wasCurrent) {
    // Turning conversion off while typing in the input method moves to the
    // system source of its mode.
    if (const auto primary = primarySourceID()) deps_.selectSource(*primary);
  }
}

void InputMethodController::setSelectOnToggle(bool on) { settings_.selectOnToggle.set(on); }

void InputMethodController::openKeyboardSettings() { deps_.openURL(keyboardSettingsURL); }

std::optional<std::string> InputMethodController::primarySourceID() const {
  const auto& state = state_.get();
  if (!state) return std::nullopt;
  const auto& list = sources();
  // For English, the first English source in the system's order is returned, or none if there is
  // no English source.
  if (state->language == IMELanguage::english) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [](const InputSourceInfo& s) { return PommelIMEBridge::isEnglishSource(s.id); });
    return it == list.end() ? std::nullopt : std::optional(it->id);
  }
  // For Korean, the source whose layout name matches the state's layout wins. Without a match, the
  // first Korean layout in system order is returned, and none when no enabled source is Korean.
  std::optional<std::string> first;
  for (const InputSourceInfo& s : list) {
    const auto layout = KoreanLayoutCatalog::layout(s.id);
    if (!layout) continue;
    if (!first) first = s.id;
    if (state->koreanLayout && KoreanIMEConfig::name(**layout) == *state->koreanLayout) return s.id;
  }
  return first;
}

std::optional<IMEMenuState> InputMethodController::menuState() const {
  switch (status()) {
    case Status::notBundled: return std::nullopt;
    case Status::notInstalled:
    // Before the input method is installed or listed, the menu shows a default state with a set-up
    // offer instead of live choices.
    case Status::needsInputSource: return IMEMenuState{.autoConvert = true, .isCurrent = true, .offerSetUp = true};
    case Status::ready: break;
  }
  const auto& state = state_.get();
  // A ready input method that has not reported its state yet gets no section.
  if (!state) return std::nullopt;
  const std::optional<std::string> primary = primarySourceID();
  IMEMenuState menu{.autoConvert = state->autoConvert, .isCurrent = isCurrent(), .offerSetUp = false};
  // Every system source becomes a choice, marked when it equals the primary source.
  for (const InputSourceInfo& s : sources()) menu.choices.push_back({s.id, s.name, primary == s.id});
  return menu;
}

bool InputMethodController::toggleLanguage() {
  if (status() != Status::ready) return false;
  // The toggle is not persisted, and the language in the state flips at once; the broadcast that
  // follows confirms or replaces it.
  sendCommand({.toggleLanguage = true}, false);
  if (state_.get()) {
    State next = *state_.get();
    next.language = next.language == IMELanguage::korean ? IMELanguage::english : IMELanguage::korean;
    publishState(std::move(next));
  }
  return true;
}

bool InputMethodController::selectIMEIfPreferred() {
  // The input method is selected only when the setting is on, the input method is ready and it is
  // not already current.
  if (!selectOnToggle() || status() != Status::ready || isCurrent()) return false;
  // A state not reported yet counts as converting.
  if (state_.get() && !state_.get()->autoConvert) return false;
  return deps_.selectSource(std::string(PommelIMEBridge::inputSourceID));
}

}  // namespace pommelbox
