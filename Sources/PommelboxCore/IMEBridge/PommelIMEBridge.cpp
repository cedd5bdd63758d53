/*
 * Converts the shared state and command to and from the property-list dictionaries carried by
 * distributed notifications, and reads and writes the same settings in the defaults domain.
 * Decoding goes through member, boolean and text, which turn a missing key or a value of the wrong
 * kind into none, so State::from and Command::from reject only on what they require. storedState
 * and store are the defaults-side counterparts, and store writes only what a command sets.
 */
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/KoreanIMEConfig.h"

namespace pommelbox::PommelIMEBridge {

namespace {

using platform::PlistValue;

const PlistValue* member(const PlistValue::Dictionary& d, std::string_view key) {
  const auto it = d.find(std::string(key));
  return it == d.end() ? nullptr : &it->second;
}

std::optional<bool> boolean(const PlistValue::Dictionary& d, std::string_view key) {
  const PlistValue* v = member(d, key);
  return v != nullptr ? v->boolValue() : std::nullopt;
}

std::optional<std::string> text(const PlistValue::Dictionary& d, std::string_view key) {
  const PlistValue* v = member(d, key);
  if (v == nullptr || v->text() == nullptr) return std::nullopt;
  return *v->text();
}

}  // namespace

const char* languageText(IMELanguage language) { return language == IMELanguage::english ? "english" : "korean"; }

IMELanguage languageOf(const std::optional<std::string>& text) {
  // An absent optional never equals "english", so no text at all reads as korean.
  return text == "english" ? IMELanguage::english : IMELanguage::korean;
}

PlistValue::Dictionary State::userInfo() const {
  PlistValue::Dictionary d{{"autoConvert", autoConvert}, {"language", languageText(language)}};
  // The layout member is left out, rather than written empty, when none is known.
  if (koreanLayout) d.emplace("koreanLayout", *koreanLayout);
  return d;
}

std::optional<State> State::from(const std::optional<PlistValue::Dictionary>& userInfo) {
  if (!userInfo) return std::nullopt;
  const auto autoConvert = boolean(*userInfo, "autoConvert");
  const auto language = text(*userInfo, "language");
  // koreanLayout may be missing, but both of these must decode: {"autoConvert": true} alone gives
  // none.
  if (!autoConvert || !language) return std::nullopt;
  return State{*autoConvert, languageOf(language), text(*userInfo, "koreanLayout")};
}

PlistValue::Dictionary Command::userInfo() const {
  PlistValue::Dictionary d;
  if (autoConvert) d.emplace("autoConvert", *autoConvert);
  if (primarySourceID) d.emplace("primarySourceID", *primarySourceID);
  if (toggleLanguage) d.emplace("toggleLanguage", *toggleLanguage);
  return d;
}

std::optional<Command> Command::from(const std::optional<PlistValue::Dictionary>& userInfo) {
  if (!userInfo) return std::nullopt;
  Command c{boolean(*userInfo, "autoConvert"), text(*userInfo, "primarySourceID"),
            boolean(*userInfo, "toggleLanguage")};
  // Presence, not value, counts: {"toggleLanguage": false} yields a command, while {"other": 1}
  // yields none.
  if (!c.autoConvert && !c.primarySourceID && !c.toggleLanguage) return std::nullopt;
  return c;
}

State storedState(const platform::DefaultsDomain* store) {
  if (store == nullptr) return State{true, IMELanguage::korean, std::nullopt};
  // A missing or non-Boolean autoConvert defaults to true; a missing language reads as korean
  // through languageOf.
  return State{store->boolOnly(std::string(autoConvertKey)).value_or(true),
               languageOf(store->string(std::string(languageKey))), store->string(std::string(primaryLayoutKey))};
}

void store(const Command& command, platform::DefaultsDomain* store) {
  if (store == nullptr) return;
  // A value that cannot be stored is not retried: the app reads the state
  // back from the input method's broadcast.
  if (command.autoConvert) (void)store->set(std::string(autoConvertKey), *command.autoConvert);
  if (command.primarySourceID) {
    // The Korean-layout lookup is tried first, so a source it recognizes always stores korean with
    // that layout's storage name; only otherwise is the English test made.
    if (const auto layout = KoreanLayoutCatalog::layout(*command.primarySourceID)) {
      (void)store->set(std::string(primaryLayoutKey), KoreanIMEConfig::name(**layout));
      (void)store->set(std::string(languageKey), languageText(IMELanguage::korean));
    } else if (isEnglishSource(*command.primarySourceID)) {
      (void)store->set(std::string(languageKey), languageText(IMELanguage::english));
    }
  }
}

}  // namespace pommelbox::PommelIMEBridge
