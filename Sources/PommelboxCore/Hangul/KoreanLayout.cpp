/*
 * Maps typed characters to Hangul keys for three Korean layouts and gives the layout classes that
 * answer from those tables. The two-set layout yields plain `jamo` letters, with a small table of
 * shifted keys; the two three-set layouts share their initials, add their own medials and finals,
 * and type literal characters on some keys that carry no letter. Each layout is one shared
 * instance made on first use, and `asciiKeys` exposes a 128-entry table precomputed from `key`, so
 * a one-byte character maps with one index.
 */
#include "PommelboxCore/Hangul/KoreanLayout.h"

#include <array>
#include <initializer_list>
#include <span>

#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"

namespace pommelbox {
namespace {

// Every key of the three layouts is one ASCII character, so each table is a
// flat array over ASCII; a typed character of more than one byte is no key.
struct KeyEntry {
  char key;
  HangulKey meaning;
};

// `present_` marks the filled slots, because an unfilled `table_` slot holds a default key that
// looks like a real one.
class KeyTable {
 public:
  constexpr KeyTable(std::initializer_list<KeyEntry> entries) { add(entries); }
  template <std::size_t N>
  constexpr KeyTable(const std::array<KeyEntry, N>& shared, std::initializer_list<KeyEntry> entries) {
    add(shared);
    add(entries);
  }
  constexpr std::optional<HangulKey> operator[](std::string_view character) const {
    if (character.size() != 1) return std::nullopt;
    const auto c = static_cast<unsigned char>(character[0]);
    if (c >= table_.size() || !present_[c]) return std::nullopt;
    return table_[c];
  }

 private:
  // Not a template: in a constant, clang 14 to 16 take a member template
  // called from a member defined above it for undefined.
  constexpr void add(std::span<const KeyEntry> entries) {
    for (const KeyEntry& e : entries) {
      // Keys are ASCII, so the index stays below 128; a character given twice keeps its last
      // meaning.
      table_[static_cast<unsigned char>(e.key)] = e.meaning;
      present_[static_cast<unsigned char>(e.key)] = true;
    }
  }

  std::array<HangulKey, 128> table_{};
  std::array<bool, 128> present_{};
};

struct LiteralEntry {
  char key;
  std::string_view literal;
};

// An empty view marks an unfilled slot, so no key can map to an empty literal; each answer is a
// new string copied from the table.
class LiteralTable {
 public:
  constexpr LiteralTable(std::initializer_list<LiteralEntry> entries) {
    for (const LiteralEntry& e : entries) table_[static_cast<unsigned char>(e.key)] = e.literal;
  }
  std::optional<std::string> operator[](std::string_view character) const {
    if (character.size() != 1) return std::nullopt;
    const auto c = static_cast<unsigned char>(character[0]);
    if (c >= table_.size() || table_[c].empty()) return std::nullopt;
    return std::string(table_[c]);
  }

 private:
  std::array<std::string_view, 128> table_{};
};

constexpr HangulKey J(char32_t l) { return HangulKey::jamo(l); }
constexpr HangulKey C(char32_t l) { return HangulKey::cho(l); }
constexpr HangulKey V(char32_t l) { return HangulKey::jung(l); }
constexpr HangulKey F(char32_t l) { return HangulKey::jong(l); }

constexpr KeyTable dubeolsikLetters{
    {'q', J(U'ㅂ')}, {'w', J(U'ㅈ')}, {'e', J(U'ㄷ')}, {'r', J(U'ㄱ')}, {'t', J(U'ㅅ')}, {'y', J(U'ㅛ')},
    {'u', J(U'ㅕ')}, {'i', J(U'ㅑ')}, {'o', J(U'ㅐ')}, {'p', J(U'ㅔ')}, {'a', J(U'ㅁ')}, {'s', J(U'ㄴ')},
    {'d', J(U'ㅇ')}, {'f', J(U'ㄹ')}, {'g', J(U'ㅎ')}, {'h', J(U'ㅗ')}, {'j', J(U'ㅓ')}, {'k', J(U'ㅏ')},
    {'l', J(U'ㅣ')}, {'z', J(U'ㅋ')}, {'x', J(U'ㅌ')}, {'c', J(U'ㅊ')}, {'v', J(U'ㅍ')}, {'b', J(U'ㅠ')},
    {'n', J(U'ㅜ')}, {'m', J(U'ㅡ')},
};

// The only capitals that mean something other than their lower-case letter.
constexpr KeyTable dubeolsikShifted{
    {'Q', J(U'ㅃ')}, {'W', J(U'ㅉ')}, {'E', J(U'ㄸ')}, {'R', J(U'ㄲ')},
    {'T', J(U'ㅆ')}, {'O', J(U'ㅒ')}, {'P', J(U'ㅖ')},
};

// The initials are the same on both three-set layouts.
constexpr std::array<KeyEntry, 14> sebeolsikInitials{{
    {'k', C(U'ㄱ')},
    {'h', C(U'ㄴ')},
    {'u', C(U'ㄷ')},
    {'y', C(U'ㄹ')},
    {'i', C(U'ㅁ')},
    {';', C(U'ㅂ')},
    {'n', C(U'ㅅ')},
    {'j', C(U'ㅇ')},
    {'l', C(U'ㅈ')},
    {'o', C(U'ㅊ')},
    {'0', C(U'ㅋ')},
    {'\'', C(U'ㅌ')},
    {'p', C(U'ㅍ')},
    {'m', C(U'ㅎ')},
}};

// Two keys may give one medial: 'v' and '/' both give ㅗ, 'b' and '9' both ㅜ.
const KeyTable sebeolsik390Keys{
    sebeolsikInitials,
    {
        {'f', V(U'ㅏ')}, {'r', V(U'ㅐ')}, {'6', V(U'ㅑ')}, {'R', V(U'ㅒ')}, {'t', V(U'ㅓ')}, {'c', V(U'ㅔ')},
        {'e', V(U'ㅕ')}, {'7', V(U'ㅖ')}, {'v', V(U'ㅗ')}, {'/', V(U'ㅗ')}, {'4', V(U'ㅛ')}, {'b', V(U'ㅜ')},
        {'9', V(U'ㅜ')}, {'5', V(U'ㅠ')}, {'g', V(U'ㅡ')}, {'8', V(U'ㅢ')}, {'d', V(U'ㅣ')}, {'x', F(U'ㄱ')},
        {'F', F(U'ㄲ')}, {'s', F(U'ㄴ')}, {'S', F(U'ㄶ')}, {'A', F(U'ㄷ')}, {'w', F(U'ㄹ')}, {'D', F(U'ㄺ')},
        {'C', F(U'ㄻ')}, {'V', F(U'ㅀ')}, {'z', F(U'ㅁ')}, {'3', F(U'ㅂ')}, {'X', F(U'ㅄ')}, {'q', F(U'ㅅ')},
        {'2', F(U'ㅆ')}, {'a', F(U'ㅇ')}, {'!', F(U'ㅈ')}, {'Z', F(U'ㅊ')}, {'E', F(U'ㅋ')}, {'W', F(U'ㅌ')},
        {'Q', F(U'ㅍ')}, {'1', F(U'ㅎ')},
    }};

// Characters these keys type outright; no character here is also in the layout's key table.
const LiteralTable sebeolsik390Literals{
    {'H', "'"}, {'G', "/"}, {'B', "!"}, {'Y', "<"}, {'T', ";"}, {'P', ">"}, {'O', "9"}, {'U', "7"},      {'I', "8"},
    {'L', "6"}, {'J', "4"}, {'K', "5"}, {'N', "0"}, {'M', "1"}, {'<', "2"}, {'>', "3"}, {'`', "\u20A9"},
};

const KeyTable sebeolsikFinalKeys{
    sebeolsikInitials,
    {
        {'f', V(U'ㅏ')}, {'r', V(U'ㅐ')}, {'6', V(U'ㅑ')}, {'G', V(U'ㅒ')}, {'t', V(U'ㅓ')}, {'c', V(U'ㅔ')},
        {'e', V(U'ㅕ')}, {'7', V(U'ㅖ')}, {'v', V(U'ㅗ')}, {'/', V(U'ㅗ')}, {'4', V(U'ㅛ')}, {'b', V(U'ㅜ')},
        {'9', V(U'ㅜ')}, {'5', V(U'ㅠ')}, {'g', V(U'ㅡ')}, {'8', V(U'ㅢ')}, {'d', V(U'ㅣ')}, {'x', F(U'ㄱ')},
        {'!', F(U'ㄲ')}, {'V', F(U'ㄳ')}, {'s', F(U'ㄴ')}, {'E', F(U'ㄵ')}, {'S', F(U'ㄶ')}, {'A', F(U'ㄷ')},
        {'w', F(U'ㄹ')}, {'@', F(U'ㄺ')}, {'F', F(U'ㄻ')}, {'D', F(U'ㄼ')}, {'T', F(U'ㄽ')}, {'%', F(U'ㄾ')},
        {'$', F(U'ㄿ')}, {'R', F(U'ㅀ')}, {'z', F(U'ㅁ')}, {'3', F(U'ㅂ')}, {'X', F(U'ㅄ')}, {'q', F(U'ㅅ')},
        {'2', F(U'ㅆ')}, {'a', F(U'ㅇ')}, {'#', F(U'ㅈ')}, {'Z', F(U'ㅊ')}, {'C', F(U'ㅋ')}, {'W', F(U'ㅌ')},
        {'Q', F(U'ㅍ')}, {'1', F(U'ㅎ')},
    }};

const LiteralTable sebeolsikFinalLiterals{
    {'H', "0"}, {'B', "?"},      {'Y', "5"},  {'O', "8"},      {'U', "6"},      {'I', "7"}, {'P', "9"},
    {'L', "3"}, {'J', "1"},      {'K', "2"},  {'N', "-"},      {'M', "\""},     {'=', ">"}, {'-', ")"},
    {']', "<"}, {'[', "("},      {'\\', ":"}, {'`', "*"},      {'^', "="},      {'(', "'"}, {'&', "\u201C"},
    {'_', ";"}, {'*', "\u201D"}, {')', "~"},  {'}', "/"},      {'{', "%"},      {':', "4"}, {'|', "\uFFE6"},
    {'<', ","}, {'?', "!"},      {'>', "."},  {'~', "\u203B"}, {'"', "\u00B7"},
};

// Shifted keys exactly, any other ASCII letter lower-cased.
constexpr std::optional<HangulKey> dubeolsikKey(std::string_view character) {
  // The shifted table is asked first, so 'Q' gives ㅃ; any other capital falls through and is
  // lower-cased, so 'A' gives ㅁ like 'a'.
  if (auto shifted = dubeolsikShifted[character]) return shifted;
  // A longer character already failed the shifted lookup and stops here.
  if (character.size() != 1) return std::nullopt;
  char c = character[0];
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return dubeolsikLetters[std::string_view(&c, 1)];
}

// The same answers as `key(for:)`, one entry per one-byte character.
template <class Key>
constexpr KoreanLayout::ASCIIKeys tableOf(Key&& key) {
  // Asks `key` about each one-byte character in turn, so the table and `key` agree for all of
  // them.
  KoreanLayout::ASCIIKeys table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    const char ch = static_cast<char>(c);
    table[c] = key(std::string_view(&ch, 1));
  }
  return table;
}

// Computed at compile time, as `dubeolsikKey` and its tables are constexpr.
constexpr KoreanLayout::ASCIIKeys dubeolsikTable = tableOf(dubeolsikKey);

}  // namespace

// The default: no key types a literal. The three-set layouts below override it.
std::optional<std::string> KoreanLayout::literal(std::string_view) const { return std::nullopt; }

const KoreanLayout::ASCIIKeys* DubeolsikLayout::asciiKeys() const { return &dubeolsikTable; }

KoreanLayoutRef DubeolsikLayout::shared() {
  // Made once, on the first call; every later call returns a copy of the same pointer.
  static const KoreanLayoutRef layout = std::make_shared<const DubeolsikLayout>();
  return layout;
}

// Every key is one ASCII character: the table answers for all of them.
std::optional<HangulKey> DubeolsikLayout::key(std::string_view character) const {
  if (character.size() != 1) return std::nullopt;
  const auto c = static_cast<unsigned char>(character[0]);
  // Bytes 128 and up lie past the table and answer none.
  return c < dubeolsikTable.size() ? dubeolsikTable[c] : std::nullopt;
}

std::string_view DubeolsikLayout::inputSourceID() const { return KoreanLayoutCatalog::dubeolsikID; }

// True for the seven shifted keys only: 'A' is a plain letter here, lower-cased by `dubeolsikKey`.
bool DubeolsikLayout::isKoreanShiftKey(std::string_view character) { return dubeolsikShifted[character].has_value(); }

template <bool Final>
KoreanLayoutRef SebeolsikLayout<Final>::shared() {
  // Each instantiation has its own static, so the 390 and final-set layouts are two separate
  // shared instances.
  static const KoreanLayoutRef layout = std::make_shared<const SebeolsikLayout>();
  return layout;
}

template <bool Final>
std::optional<HangulKey> SebeolsikLayout<Final>::key(std::string_view character) const {
  return (Final ? sebeolsikFinalKeys : sebeolsik390Keys)[character];
}

template <bool Final>
std::optional<std::string> SebeolsikLayout<Final>::literal(std::string_view character) const {
  return (Final ? sebeolsikFinalLiterals : sebeolsik390Literals)[character];
}

template <bool Final>
std::string_view SebeolsikLayout<Final>::inputSourceID() const {
  return Final ? KoreanLayoutCatalog::sebeolsikFinalID : KoreanLayoutCatalog::sebeolsik390ID;
}

template <bool Final>
const KoreanLayout::ASCIIKeys* SebeolsikLayout<Final>::asciiKeys() const {
  // Built on the first call, not at compile time. The qualified call skips virtual dispatch, so
  // the table depends only on `Final` and not on which instance asks first.
  static const ASCIIKeys table = tableOf([this](std::string_view c) { return SebeolsikLayout::key(c); });
  return &table;
}

// The member definitions live only in this file, so both layouts are instantiated here for other
// files to link against.
template class SebeolsikLayout<false>;
template class SebeolsikLayout<true>;

}  // namespace pommelbox
