/*
 * Stores the input method's settings in the shared defaults, builds word resolvers, and carries
 * out the app's commands. Each setting is read from the defaults at every call, never cached.
 * Every change to the language or the primary choice raises layoutsVersion_, so controllers
 * rebuild between words. The English model is asked for only once and then kept, even when it came
 * back as none.
 */
#include "PommelboxIME/PommelboxInputMethod.h"

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/InputSources/EnabledSourceListing.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/KoreanIMEConfig.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/TypoDecider.h"
#include "PommelboxIME/PommelboxInputController.h"

namespace pommelbox {

namespace {

using platform::pub;

const std::string autoKey(PommelIMEBridge::autoConvertKey);
const std::string languageKey(PommelIMEBridge::languageKey);
const std::string primaryKey(PommelIMEBridge::primaryLayoutKey);

}  // namespace

PommelboxInputMethod::PommelboxInputMethod(Dependencies dependencies) : deps_(std::move(dependencies)) {}

// Waits for a model still being built: its build is ours.
PommelboxInputMethod::~PommelboxInputMethod() = default;

// An unset or non-Boolean value reads as on.
bool PommelboxInputMethod::autoConvert() const { return deps_.defaults->boolOnly(autoKey).value_or(true); }

void PommelboxInputMethod::setAutoConvert(bool on) {
  if (!deps_.defaults->set(autoKey, on)) log_.error("cannot store the automatic conversion");
}

IMELanguage PommelboxInputMethod::language() const {
  return PommelIMEBridge::languageOf(deps_.defaults->string(languageKey));
}

void PommelboxInputMethod::setLanguage(IMELanguage language) {
  if (!deps_.defaults->set(languageKey, PommelIMEBridge::languageText(language))) {
    log_.error("cannot store the language");
  }
}

std::optional<std::string> PommelboxInputMethod::primaryLayout() const { return deps_.defaults->string(primaryKey); }

KoreanLayoutList PommelboxInputMethod::loadLayouts() const {
  return KoreanIMEConfig::load(primaryLayout(), CatalogSourceListing(deps_.sources));
}

std::shared_ptr<const EnglishModel> PommelboxInputMethod::englishModel() {
  // englishModel_ is an optional holding a pointer: once set, even to null, it is never asked
  // again, so a missing factory or an empty build gives none for the rest of the run.
  if (!englishModel_) {
    if (deps_.englishModelBuild) {
      // Taking the model from the build waits for whatever part of the build is left.
      englishModel_ = deps_.englishModelBuild->model();
    } else {
      englishModel_ = deps_.englishModel ? deps_.englishModel() : nullptr;
    }
  }
  return *englishModel_;
}

void PommelboxInputMethod::startListening() {
  if (!deps_.messenger.observe) return;
  // Both handlers hold this object weakly, while their subscriptions live in observers_; a handler
  // that fires after the object is gone does nothing.
  observers_.push_back(deps_.messenger.observe(
      std::string(PommelIMEBridge::commandName),
      [weak = weak_from_this()](const std::optional<platform::PlistValue::Dictionary>& userInfo) {
        if (auto self = weak.lock()) self->handleCommand(userInfo);
      }));
  observers_.push_back(
      deps_.messenger.observe(std::string(PommelIMEBridge::stateRequestName), [weak = weak_from_this()](const auto&) {
        if (auto self = weak.lock()) self->broadcastState();
      }));
}

void PommelboxInputMethod::handleCommand(const std::optional<platform::PlistValue::Dictionary>& userInfo) {
  const auto command = PommelIMEBridge::Command::from(userInfo);
  // A missing or unreadable userInfo yields no command, and then nothing is broadcast.
  if (!command) return;
  // Fields are applied in order: automatic conversion, then the toggle, then the primary. A
  // command that both toggles and names a Korean layout ends in korean, since applyPrimary sets
  // the language last.
  if (command->autoConvert) setAutoConvert(*command->autoConvert);
  if (command->toggleLanguage == true) toggleLanguage();
  if (command->primarySourceID) {
    applyPrimary(*command->primarySourceID);
    // applyPrimary broadcasts itself, so returning here avoids a second broadcast.
    return;
  }
  broadcastState();
}

PommelIMEBridge::State PommelboxInputMethod::currentState() const {
  PommelIMEBridge::State state = PommelIMEBridge::storedState(deps_.defaults.get());
  // With no stored layout, the state names the first layout configured with no primary preference;
  // an empty list leaves it unset.
  if (!state.koreanLayout) {
    const auto configured = KoreanIMEConfig::load(std::nullopt, CatalogSourceListing(deps_.sources));
    if (!configured.empty()) state.koreanLayout = KoreanIMEConfig::name(*configured.front());
  }
  return state;
}

void PommelboxInputMethod::broadcastState() {
  if (deps_.messenger.post) deps_.messenger.post(std::string(PommelIMEBridge::stateName), currentState().userInfo());
}

void PommelboxInputMethod::toggleLanguage() {
  const IMELanguage current = language();
  if (const auto controller = active(); controller && controller->activeClient()) {
    // The word is committed in the language it was typed in, before the switch.
    controller->commitBuffer(controller->activeClient(), current);
  }
  const IMELanguage next = current == IMELanguage::english ? IMELanguage::korean : IMELanguage::english;
  setLanguage(next);
  log_.notice("language toggled={}", {pub(PommelIMEBridge::languageText(next))});
  ++layoutsVersion_;
}

void PommelboxInputMethod::applyPrimary(const std::string& sourceID) {
  if (const auto layout = KoreanLayoutCatalog::layout(sourceID)) {
    if (!deps_.defaults->set(primaryKey, KoreanIMEConfig::name(**layout)))
      log_.error("cannot store the primary layout");
    setLanguage(IMELanguage::korean);
  } else if (PommelIMEBridge::isEnglishSource(sourceID)) {
    setLanguage(IMELanguage::english);
  } else {
    // Neither Korean nor English: the user leaves the input method for it.
    (void)deps_.sources->select(sourceID);
  }
  ++layoutsVersion_;
  log_.notice("primary={}", {pub(sourceID)});
  broadcastState();
}

std::optional<IMEWordResolver> PommelboxInputMethod::makeResolver(const KoreanLayoutList& layouts) {
  const auto model = englishModel();
  // With no model there is no resolver, and controllers compose every word.
  if (!model) return std::nullopt;
  TypingLanguageList languages =
      LanguageCatalog::enabledLanguages(CatalogSourceListing(deps_.sources), deps_.spellChecker);
  // When no typing language is enabled, the Korean language over `layouts` alone is used.
  if (languages.empty()) languages.push_back(std::make_shared<KoreanLanguage>(layouts));
  return IMEWordResolver(TypoDecider(model, std::move(languages), englishScoreFloor), layouts);
}

std::optional<IMEWordResolver> PommelboxInputMethod::makeResolverIfReady(const KoreanLayoutList& layouts) {
  // Answers none only while a build exists, is unfinished and has not yet been taken, so key
  // handling does not block on it.
  if (!englishModel_ && deps_.englishModelBuild && !deps_.englishModelBuild->isDone()) return std::nullopt;
  return makeResolver(layouts);
}

std::vector<InputSourceInfo> PommelboxInputMethod::selectableSources() const {
  std::vector<InputSourceInfo> sources = deps_.sources->enabledKeyboardSources();
  // The input method's own sources are dropped, so the menu never offers the input method itself.
  std::erase_if(sources, [](const InputSourceInfo& s) { return s.id.starts_with(PommelIMEBridge::sourceIDPrefix); });
  return sources;
}

}  // namespace pommelbox
