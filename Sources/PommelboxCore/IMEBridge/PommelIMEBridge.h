#pragma once
// The vocabulary the app and the input method share. They are two
// processes that share no memory: they meet through three distributed
// notifications (a command from the app, a state request, the input
// method's state), a defaults domain named after the input method's bundle,
// and the input method's command line. Everything here is free of side
// effects except `store`.
//
// Dictionaries arrive from another process: a member of the wrong kind
// reads as absent, and a dictionary that does not fit gives none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/InputSources/PommelIMEIdentifiers.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

enum class IMELanguage : std::uint8_t;

namespace PommelIMEBridge {

// MARK: Identifiers

// The input source's, the bundle's and the defaults domain's, with
// isIMESource and isEnglishSource: InputSources/PommelIMEIdentifiers.h.

// MARK: Messages

// Distributed notifications, all without an object.
inline constexpr std::string_view commandName = "net.pommelfield.pommelime.command";            // app → input method
inline constexpr std::string_view stateName = "net.pommelfield.pommelime.state";                // input method → app
inline constexpr std::string_view stateRequestName = "net.pommelfield.pommelime.stateRequest";  // app → input method

// Keys of the shared defaults domain.
inline constexpr std::string_view autoConvertKey = "imeAutoConvert";      // Boolean; true when absent
inline constexpr std::string_view languageKey = "imeLanguage";            // "english", else korean
inline constexpr std::string_view primaryLayoutKey = "imePrimaryLayout";  // a layout's storage name

// A language as it is stored and broadcast: "english" or "korean".
const char* languageText(IMELanguage language);
// The language a stored or broadcast text stands for: english when exactly
// "english", else (any other text, or none) korean.
IMELanguage languageOf(const std::optional<std::string>& text);

// The input method's state, as it broadcasts it.
struct State {
  bool autoConvert = true;
  IMELanguage language{};
  std::optional<std::string> koreanLayout;  // storage name of the primary Korean layout

  // {"autoConvert", "language": "english" or "korean", "koreanLayout" when present}.
  platform::PlistValue::Dictionary userInfo() const;
  // None without a dictionary, or unless "autoConvert" is a Boolean and
  // "language" a text (any text but "english" reads as korean); a
  // "koreanLayout" that is not text reads as absent.
  static std::optional<State> from(const std::optional<platform::PlistValue::Dictionary>& userInfo);

  bool operator==(const State&) const = default;
};

// A request of the app.
struct Command {
  std::optional<bool> autoConvert;
  std::optional<std::string> primarySourceID;  // make this input source the primary choice
  std::optional<bool> toggleLanguage;          // true: switch to the other language

  // Only the fields present; an empty command has an empty dictionary.
  platform::PlistValue::Dictionary userInfo() const;
  // The fields of the right kinds; none when no field is left (a
  // "toggleLanguage" of false is a field).
  static std::optional<Command> from(const std::optional<platform::PlistValue::Dictionary>& userInfo);

  bool operator==(const Command&) const = default;
};

// MARK: Shared settings

// The settings in `store`; without a store: autoConvert true, korean, no layout.
State storedState(const platform::DefaultsDomain* store);
// Writes the command's settings (never toggleLanguage, which the input
// method does itself); without a store nothing is written. A primary source
// that is a Korean layout stores that layout and korean; an English layout
// stores english; any other source stores nothing.
void store(const Command& command, platform::DefaultsDomain* store);

}  // namespace PommelIMEBridge
}  // namespace pommelbox
