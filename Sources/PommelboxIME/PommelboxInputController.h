#pragma once
// The input method's controller: the input-method server makes one for each
// client (a text-input connection of an application) and hands it that
// client's key-downs. In korean, typed keys are kept in a composition
// buffer and shown as Hangul marked text (plain, no underline, sent only
// when it changes, the selection at its end in UTF-16 units) until the word
// ends; in english, keys go straight to the application unless automatic
// conversion is on, when they are kept as a word too. At Space the word
// resolver decides what the word becomes: Hangul, the typed letters, a
// given text, or a replay of the same keys on another input source.
//
// The controller also answers the framework's activation calls and builds
// the input method's menu ("포멜박스": automatic conversion and the
// preferred layout). Its buffer and resolver are rebuilt from the settings
// only between words.
//
// Nothing typed is logged: key handling logs counts only, and the per-key
// line is at the debug level.
//
// Everything runs on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/InputMethod/InputController.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/KoreanIMEBuffer.h"

namespace platform {
class TextInputClient;
}

namespace pommelbox {

class PommelboxInputMethod;

class PommelboxInputController final : public platform::InputController,
                                       public std::enable_shared_from_this<PommelboxInputController> {
 public:
  using Client = std::shared_ptr<platform::TextInputClient>;

  // Menu texts and actions.
  static constexpr const char* menuTitle = "포멜박스";
  static constexpr const char* autoConvertTitle = "자동 변환";
  static constexpr const char* primaryHeading = "우선 자판";
  static constexpr const char* toggleAutoConvertAction = "toggleAutoConvert:";
  static constexpr const char* selectPrimaryAction = "selectPrimary:";

  // Timing of a replay into another input source.
  static constexpr double replayDelay = 0.15;
  static constexpr double returnWatchTimeout = 120.0;

  explicit PommelboxInputController(std::shared_ptr<PommelboxInputMethod> inputMethod);

  // MARK: The framework's calls

  platform::EventMask recognizedEvents(const Client& sender) override;
  bool handleEvent(const platform::Event* event, const Client& sender) override;
  void activateServer(const Client& sender) override;
  void deactivateServer(const Client& sender) override;
  void commitComposition(const Client& sender) override;
  platform::Menu menu() override;
  void performMenuAction(const platform::MenuItem& item) override;

  // MARK: Layouts, composition and the menu's actions

  // Rebuilds the buffer (dropping its keys) and the resolver from the settings.
  void reloadLayouts();
  // Inserts the word typed so far into `client`, as the stored language has it.
  void commitBuffer(const Client& client);
  // The same, for the language already read (once per key, or per command).
  void commitBuffer(const Client& client, IMELanguage language);
  void toggleAutoConvert();
  // The item's represented object, a source id, becomes the primary choice.
  void selectPrimary(const platform::MenuItem* sender);

  const Client& activeClient() const { return activeClient_; }
  const KoreanIMEBuffer& buffer() const { return buffer_; }
  const std::optional<IMEWordResolver>& resolver() const { return resolver_; }
  // The marked text last sent to the client; none when none is shown.
  const std::optional<std::string>& shownMarked() const { return shownMarked_; }

 private:
  // Each key reads the stored language once, and passes it along.
  void show(const Client& client, IMELanguage language);
  void insert(const Client& client, const std::string& text);
  bool spaceDecision(const platform::Event& event, const Client& client, IMELanguage language);
  bool replay(const Client& client, const std::string& sourceID, const std::string& keys, IMELanguage language);
  void replayStep(const Client& client, const std::string& sourceID, const std::string& keys,
                  const std::optional<std::string>& returnTo, std::int64_t erased);
  // A word whose replay typed nothing: the keys and a space, as typed.
  void restore(const Client& client, const std::string& keys);
  // Clears the client's marked text; answers how many of the shown
  // characters stayed in it as ordinary text.
  std::int64_t discardMarked(const Client& client, std::int64_t shownCount);

  std::shared_ptr<PommelboxInputMethod> im_;
  std::uint64_t seenLayoutsVersion_ = 0;
  KoreanIMEBuffer buffer_;
  std::optional<IMEWordResolver> resolver_;
  Client activeClient_;
  std::optional<std::string> shownMarked_;
};

}  // namespace pommelbox
