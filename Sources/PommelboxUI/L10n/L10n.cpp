/*
 * Answers every text lookup of the app. Each lookup reads the process's language and a
 * LocalizationFiles object's tables, then tries that language's table, then English's, then the
 * key's raw name. The language is detected once from the preferred languages, and the shipped
 * tables are built once from the folder useResources stored. An Override can publish its own
 * language or tables in the atomics it saves and restores. On top of these lookups sit the names
 * of keys, modifiers and shortcuts, built from a fixed key-code label table and catalogue texts.
 */
#include "PommelboxUI/L10n/L10n.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/PreferredLanguages.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/Pro/FinderMenuItem.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/LocalizationFiles.h"

namespace pommelbox::L10n {
namespace {

// -1 marks no override. Any other value is an L10nLanguage cast to int, and ko and en are 0 and 1,
// so the two never collide.
constexpr int noOverride = -1;
// Written only by Override and read with acquire by language() and files() on every lookup, so
// ending an override takes effect at the next lookup.
std::atomic<int> overriddenLanguage{noOverride};
std::atomic<LocalizationFiles*> overriddenFiles{nullptr};

// The resources folder main handed over.
std::mutex resourcesLock;
// Read and written only under resourcesLock.
std::optional<std::string>& shippedResources() {
  static std::optional<std::string> folder;
  return folder;
}

// Copies the folder under the lock into a one-element list. With no folder the list is empty,
// which leaves LocalizationFiles nothing to search and every text its key.
std::vector<std::string> shippedFolders() {
  std::lock_guard lock(resourcesLock);
  if (const std::optional<std::string>& folder = shippedResources()) return {*folder};
  return {};
}

LocalizationFiles& files() {
  if (LocalizationFiles* overridden = overriddenFiles.load(std::memory_order_acquire)) return *overridden;
  // Built at the first lookup that has no file override, from the folder known at that moment. A
  // later useResources no longer reaches it.
  static LocalizationFiles shipped(shippedFolders());
  return shipped;
}

// The lookup chain over either kind of key.
template <class K>
const std::string* lookup(const K& key) {
  LocalizationFiles& tables = files();
  const L10nLanguage current = language();
  // K picks the find overload: a Key goes through the table's index, a string goes through a map
  // search. A present entry wins even when its text is empty.
  if (const std::string* text = tables.strings(current).find(key)) return text;
  // In English the chain ends here rather than searching the same table again.
  if (current != L10nLanguage::en) return tables.strings(L10nLanguage::en).find(key);
  return nullptr;
}

// Labels by key code; every code of the table is below 128.
const std::array<std::string_view, 128>& keyLabels() {
  // Built once: 128 slots indexed by key code, left empty wherever the list below gives no label.
  static const std::array<std::string_view, 128> labels = [] {
    std::array<std::string_view, 128> byCode{};
    const std::pair<std::uint16_t, std::string_view> pairs[] = {
        {49, "Space"},    {36, "Return"},     {48, "Tab"},
        {51, "Delete"},   {53, "Esc"},        {117, "Forward Delete"},
        {114, "Help"},    {115, "Home"},      {119, "End"},
        {116, "Page Up"}, {121, "Page Down"}, {123, "\u2190"},
        {124, "\u2192"},  {125, "\u2193"},    {126, "\u2191"},
        {122, "F1"},      {120, "F2"},        {99, "F3"},
        {118, "F4"},      {96, "F5"},         {97, "F6"},
        {98, "F7"},       {100, "F8"},        {101, "F9"},
        {109, "F10"},     {103, "F11"},       {111, "F12"},
        {105, "F13"},     {107, "F14"},       {113, "F15"},
        {106, "F16"},     {64, "F17"},        {79, "F18"},
        {80, "F19"},      {90, "F20"},        {0, "A"},
        {11, "B"},        {8, "C"},           {2, "D"},
        {14, "E"},        {3, "F"},           {5, "G"},
        {4, "H"},         {34, "I"},          {38, "J"},
        {40, "K"},        {37, "L"},          {46, "M"},
        {45, "N"},        {31, "O"},          {35, "P"},
        {12, "Q"},        {15, "R"},          {1, "S"},
        {17, "T"},        {32, "U"},          {9, "V"},
        {13, "W"},        {7, "X"},           {16, "Y"},
        {6, "Z"},         {29, "0"},          {18, "1"},
        {19, "2"},        {20, "3"},          {21, "4"},
        {23, "5"},        {22, "6"},          {26, "7"},
        {28, "8"},        {25, "9"},          {27, "-"},
        {24, "="},        {33, "["},          {30, "]"},
        {41, ";"},        {39, "'"},          {43, ","},
        {47, "."},        {44, "/"},          {42, "\\"},
        {50, "`"},
    };
    // Each pair fills its own slot; for example, code 36 puts "Return" in slot 36.
    for (const auto& [keyCode, label] : pairs) byCode[keyCode] = label;
    return byCode;
  }();
  return labels;
}

// Families in the order shortcuts name them.
constexpr std::array<std::pair<ModifierFamily, std::string_view>, 4> shownFamilies{{
    {ModifierFamily::control, "\u2303"},
    {ModifierFamily::option, "\u2325"},
    {ModifierFamily::shift, "\u21E7"},
    {ModifierFamily::command, "\u2318"},
}};

}  // namespace

// Only matters if it runs before files() first builds the shipped tables.
void useResources(std::optional<std::string> resources) {
  std::lock_guard lock(resourcesLock);
  shippedResources() = std::move(resources);
}

L10nLanguage language() {
  // An override is read on every call, so it takes precedence over detection without disturbing
  // the detected value.
  if (const int overridden = overriddenLanguage.load(std::memory_order_acquire); overridden != noOverride)
    return static_cast<L10nLanguage>(overridden);
  // Detected at the first call that has no override, then kept for the process.
  static const L10nLanguage chosen = detect(platform::preferredLanguages());
  return chosen;
}

L10nLanguage detect(const std::vector<std::string>& preferred) {
  for (const std::string& identifier : preferred) {
    std::string lower = identifier;
    // Lowercases ASCII letters only. For example, "ko-KR" becomes "ko-kr", which starts with "ko-"
    // and gives ko.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const L10nLanguage candidate : allL10nLanguages) {
      const std::string_view name = code(candidate);
      // An identifier can match at most one code, so the first matching identifier in the list
      // decides, not the order of candidates.
      if (lower == name || lower.starts_with(std::string(name) + "-")) return candidate;
    }
  }
  // An empty list, or one where nothing matched, gives English.
  return L10nLanguage::en;
}

std::string t(Key key) {
  if (const std::string* text = lookup(key)) return *text;
  // A key missing from both tables shows its raw name.
  return std::string(toRaw(key));
}

std::string format(Key key, std::span<const platform::FormatArgument> arguments) {
  const std::string* text = lookup(key);
  if (text == nullptr) return std::string(toRaw(key));
  // Keys with no argument kinds return their text untouched, whatever was passed, so a "%" of
  // their own survives.
  if (formatArguments(key).empty()) return *text;
  // Only format keys reach formatString, and the text of its result is returned.
  return platform::formatString(*text, arguments).text;
}

// Run-time keys such as "relnotes.…" have no index slot, so this goes through the map search.
std::string string(std::string_view key) {
  if (const std::string* text = lookup(key)) return *text;
  return std::string(key);
}

// Reads the language's file now if no lookup has yet.
const TextTable& table(L10nLanguage language) { return files().strings(language); }

std::string keyLabel(std::uint16_t keyCode) {
  // Codes of 128 or above, and codes whose slot is empty, fall through. For example, 200 gives
  // "Key 200".
  if (keyCode < keyLabels().size() && !keyLabels()[keyCode].empty()) return std::string(keyLabels()[keyCode]);
  return "Key " + std::to_string(keyCode);
}

// With no entry, the whole built key, such as "modifier." plus the raw name, is what shows.
std::string keyName(ModifierKey key) { return string("modifier." + std::string(toRaw(key))); }

std::string shortcutName(const ShortcutKey& shortcut) {
  std::string name;
  // Families are walked in shownFamilies order. Within a family, keys are sorted by raw name, so
  // the result does not depend on the order in which the modifiers are held.
  for (const auto& [shown, symbol] : shownFamilies) {
    std::vector<ModifierKey> keys;
    for (const ModifierKey key : shortcut.modifiers) {
      if (family(key) == shown) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [](ModifierKey a, ModifierKey b) { return toRaw(a) < toRaw(b); });
    // Each modifier name is followed by " + ". For Command alone with key code 36, that gives the
    // Command name, then " + Return".
    for (const ModifierKey key : keys) name += keyName(key) + " + ";
  }
  return name + keyLabel(shortcut.keyCode);
}

std::string shortcutName(WindowsShortcut shortcut) { return string("shortcut." + std::string(toRaw(shortcut))); }

std::string finderItemName(FinderMenuItem item) {
  switch (item) {
    case FinderMenuItem::newFolder: return t(Key::finderItemNewFolder);
    case FinderMenuItem::newTextFile: return t(Key::finderItemNewText);
    case FinderMenuItem::copyPath: return t(Key::finderItemCopyPath);
    case FinderMenuItem::openTerminal: return t(Key::finderItemTerminal);
  }
  // Reached only for a value outside the four enumerators, and gives an empty string.
  return {};
}

std::string compactShortcutName(const ShortcutKey& shortcut) {
  std::string name;
  for (const auto& [shown, symbol] : shownFamilies) {
    // One symbol per family held, however many keys of that family are in the shortcut.
    if (shortcut.modifiers.containsFamily(shown)) name += symbol;
  }
  // Code 36 is "Return" in keyLabels; here it is replaced by the arrow symbol.
  return name + (shortcut.keyCode == 36 ? std::string("\u21A9") : keyLabel(shortcut.keyCode));
}

std::string triggerName(const Trigger& trigger) {
  if (const ModifierKey* key = trigger.tapKey()) return keyName(*key);
  // Reached when there is no tap key; shortcutKey() is dereferenced unchecked, so a trigger must
  // have one or the other.
  return shortcutName(*trigger.shortcutKey());
}

Override::Override(L10nLanguage language, std::shared_ptr<LocalizationFiles> files)
    : previousLanguage_(overriddenLanguage.load()), previousFiles_(overriddenFiles.load()), files_(std::move(files)) {
  overriddenLanguage.store(static_cast<int>(language));
  // A null files argument leaves the current tables, shipped or an outer override's, in place.
  // files_ keeps the published pointer alive for this object's life.
  if (files_) overriddenFiles.store(files_.get());
}

Override::~Override() {
  overriddenLanguage.store(previousLanguage_);
  // Both values are written back even when files_ was null, which rewrites the value that was
  // saved.
  overriddenFiles.store(previousFiles_);
}

}  // namespace pommelbox::L10n
