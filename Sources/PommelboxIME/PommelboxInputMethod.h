#pragma once
// What every input controller of the program shares: one object per run of
// the program (tests make their own), handed to each controller. It holds
// the settings that key handling reads afresh at every key (in the shared
// defaults domain, where the app writes them too), the counter that tells
// controllers to rebuild their layouts, the controller activated last, the
// English word model, and the one replayer and return watcher of the
// program; and it carries the exchange with the app: the app's commands and
// state requests come in, the state goes out.
//
// The state is broadcast at start (by main), after each command that reads
// as one, on each request, after each menu change and when a word at Space
// switches the language; never for a command that reads as none.
//
// Everything runs on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxIME/EnglishModelBuild.h"

namespace platform {
class Accessibility;
class DefaultsDomain;
class EventSystem;
class SpellChecker;
}  // namespace platform

namespace pommelbox {

class EnglishModel;
class InputSourceCatalog;
class LiveTypoReplacer;
class PommelboxInputController;
class SourceReturnWatcher;

class PommelboxInputMethod : public std::enable_shared_from_this<PommelboxInputMethod> {
 public:
  // How the program meets the app: distributed notifications (no object,
  // delivered on the main queue); main wires them to the distributed
  // notification centre.
  struct Messenger {
    std::function<void(const std::string& name, const platform::PlistValue::Dictionary& userInfo)> post;
    using Handler = std::function<void(const std::optional<platform::PlistValue::Dictionary>& userInfo)>;
    std::function<platform::Subscription(const std::string& name, Handler handler)> observe;
  };

  struct Dependencies {
    // The shared defaults domain (the program's standard one).
    std::shared_ptr<platform::DefaultsDomain> defaults;
    std::shared_ptr<InputSourceCatalog> sources;
    std::shared_ptr<platform::Accessibility> accessibility;
    std::shared_ptr<platform::EventSystem> events;
    platform::WeakDispatchQueue mainQueue;  // required
    // The English word model's build, when main started one before the
    // input method was made: the input method owns it from then on and
    // waits for what is left of it when it ends. Keys that come meanwhile
    // compose without the model and wait for the rest of the build only at
    // their first Space.
    std::unique_ptr<EnglishModelBuild> englishModelBuild;
    // Without a build: builds the English word model on first use; none
    // (or an empty function): no model, and every Space composes.
    std::function<std::shared_ptr<const EnglishModel>()> englishModel;
    // Spell checking for the Russian typing language; may be null.
    std::shared_ptr<const platform::SpellChecker> spellChecker;
    Messenger messenger;
    // The program's one replayer of words into other input sources, and the
    // watcher that brings the user back afterwards.
    std::shared_ptr<LiveTypoReplacer> replayer;
    std::shared_ptr<SourceReturnWatcher> returnWatcher;
  };

  // The English score floor of the program's typo decider.
  static constexpr float englishScoreFloor = -2.6f;

  explicit PommelboxInputMethod(Dependencies dependencies);
  ~PommelboxInputMethod();
  PommelboxInputMethod(const PommelboxInputMethod&) = delete;
  PommelboxInputMethod& operator=(const PommelboxInputMethod&) = delete;

  // MARK: Settings, read afresh each time

  // "imeAutoConvert" when a Boolean, else true.
  bool autoConvert() const;
  void setAutoConvert(bool on);
  // "imeLanguage": english when exactly "english", else korean.
  IMELanguage language() const;
  void setLanguage(IMELanguage language);
  // "imePrimaryLayout" when a text.
  std::optional<std::string> primaryLayout() const;
  // The user's Korean layouts with the stored primary first.
  KoreanLayoutList loadLayouts() const;

  // MARK: Class-level members

  // Raised whenever the primary choice or the language changes; a
  // controller whose own count differs rebuilds before its next word.
  std::uint64_t layoutsVersion() const { return layoutsVersion_; }
  void setActive(const std::shared_ptr<PommelboxInputController>& controller) { active_ = controller; }
  std::shared_ptr<PommelboxInputController> active() const { return active_.lock(); }
  // Taken from the build, waiting for what is left of it, or built on
  // first use; none when there is none.
  std::shared_ptr<const EnglishModel> englishModel();

  // Prompts and requests shown once per run of the program.
  bool askedAccessibility = false;
  bool askedListen = false;

  // MARK: The exchange with the app, and the class methods

  // Observes the app's commands and state requests for the life of this
  // object (held in a shared_ptr). Called once by main.
  void startListening();
  void handleCommand(const std::optional<platform::PlistValue::Dictionary>& userInfo);
  PommelIMEBridge::State currentState() const;
  void broadcastState();
  // Commits the active controller's word in the old language, switches the
  // language, raises the counter; the broadcast is the caller's.
  void toggleLanguage();
  // Makes a source the primary choice (a Korean layout, or English), or
  // selects it when it is neither; raises the counter and broadcasts.
  void applyPrimary(const std::string& sourceID);
  // The word resolver over `layouts`; none without an English model.
  std::optional<IMEWordResolver> makeResolver(const KoreanLayoutList& layouts);
  // The same, but none at once while the model is still being built.
  std::optional<IMEWordResolver> makeResolverIfReady(const KoreanLayoutList& layouts);
  // The enabled keyboard sources but the input method's own.
  std::vector<InputSourceInfo> selectableSources() const;

  const Dependencies& dependencies() const { return deps_; }
  const platform::Logger& log() const { return log_; }

 private:
  Dependencies deps_;
  platform::Logger log_{"net.pommelfield.pommelbox.ime", "spike"};
  std::uint64_t layoutsVersion_ = 0;
  std::weak_ptr<PommelboxInputController> active_;
  std::optional<std::shared_ptr<const EnglishModel>> englishModel_;  // asked once
  std::vector<platform::Subscription> observers_;
};

}  // namespace pommelbox
