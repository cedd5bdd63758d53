#include "PommelboxCore/Hangul/HangulComposer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "PommelboxCore/Hangul/Jamo.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Text/TextCharacters.h"

namespace pommelbox::HangulComposer {
namespace {

// The automata ask Jamo several questions per key. Its answers for the letters
// it knows, ㄱ (U+3131) to ㅣ (U+3163), are read once into flat tables; any
// other character gets "none" to every question, as Jamo answers it.
constexpr char32_t firstLetter = 0x3131;
constexpr std::size_t letterCount = 0x3163 - firstLetter + 1;

class LetterTables {
 public:
  LetterTables() {
    for (std::size_t i = 0; i < letterCount; ++i) {
      const char32_t letter = firstLetter + static_cast<char32_t>(i);
      cho_[i] = small(Jamo::choIndex(letter));
      jung_[i] = small(Jamo::jungIndex(letter));
      jong_[i] = small(Jamo::jongIndex(letter));
      consonant_[i] = Jamo::isConsonant(letter);
      doubledInitial_[i] = Jamo::doubledInitial(letter).value_or(0);
      doubledFinal_[i] = Jamo::doubledFinal(letter).value_or(0);
      if (const auto split = Jamo::finalSplit(letter)) split_[i] = *split;
      for (std::size_t j = 0; j < letterCount; ++j) {
        const char32_t second = firstLetter + static_cast<char32_t>(j);
        vowelCombo_[i][j] = Jamo::vowelCombo(letter, second).value_or(0);
        finalCombo_[i][j] = Jamo::finalCombo(letter, second).value_or(0);
      }
    }
  }

  static const LetterTables& shared() {
    static const LetterTables tables;
    return tables;
  }

  // No answer is 0 (or -1 for an index): no letter and no index is either.
  int cho(char32_t l) const { return known(l) ? cho_[l - firstLetter] : -1; }
  int jung(char32_t l) const { return known(l) ? jung_[l - firstLetter] : -1; }
  int jong(char32_t l) const { return known(l) ? jong_[l - firstLetter] : -1; }
  bool isVowel(char32_t l) const { return jung(l) >= 0; }
  bool isFinal(char32_t l) const { return jong(l) >= 0; }
  bool isConsonant(char32_t l) const { return known(l) && consonant_[l - firstLetter]; }
  char32_t doubledInitial(char32_t l) const { return known(l) ? doubledInitial_[l - firstLetter] : 0; }
  char32_t doubledFinal(char32_t l) const { return known(l) ? doubledFinal_[l - firstLetter] : 0; }
  std::pair<char32_t, char32_t> finalSplit(char32_t l) const {
    return known(l) ? split_[l - firstLetter] : std::pair<char32_t, char32_t>{};
  }
  char32_t vowelCombo(char32_t a, char32_t b) const {
    return known(a) && known(b) ? vowelCombo_[a - firstLetter][b - firstLetter] : 0;
  }
  char32_t finalCombo(char32_t a, char32_t b) const {
    return known(a) && known(b) ? finalCombo_[a - firstLetter][b - firstLetter] : 0;
  }

 private:
  static bool known(char32_t l) { return l - firstLetter < letterCount; }
  static std::int8_t small(std::optional<int> index) { return static_cast<std::int8_t>(index.value_or(-1)); }

  std::array<std::int8_t, letterCount> cho_{}, jung_{}, jong_{};
  std::array<bool, letterCount> consonant_{};
  std::array<char32_t, letterCount> doubledInitial_{}, doubledFinal_{};
  std::array<std::pair<char32_t, char32_t>, letterCount> split_{};
  std::array<std::array<char32_t, letterCount>, letterCount> vowelCombo_{}, finalCombo_{};
};

// Where the units go. Each sink takes `syllable` and `stray` calls in output
// order; `failed()` lets the automata stop early once the output is of no use.

// The list of units of a `Result`.
class UnitSink {
 public:
  explicit UnitSink(std::vector<Unit>& units) : units_(units) {}
  void syllable(char32_t s) { units_.push_back(Unit::syllable(s)); }
  void stray(char32_t letter) { units_.push_back(Unit::jamo(letter)); }
  static constexpr bool failed() { return false; }

 private:
  std::vector<Unit>& units_;
};

// A clean result of at most `maxSyllables` syllables, given up (`failed`) as
// soon as the output can no longer be one, since units are only appended.
class CleanSink : public UnitSink {
 public:
  CleanSink(std::vector<Unit>& units, std::size_t maxSyllables) : UnitSink(units), left_(maxSyllables) {}
  void syllable(char32_t s) {
    if (left_ == 0) {
      failed_ = true;
      return;
    }
    --left_;
    UnitSink::syllable(s);
  }
  void stray(char32_t) { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  std::size_t left_;
  bool failed_ = false;
};

// What `Result::isBroken` needs of the units, kept as they pass.
struct Verdict {
  std::size_t strays = 0;
  bool endsWithConsonant = false;

  bool isBroken() const { return strays > (endsWithConsonant ? 1u : 0u); }
};

// The text, written as UTF-8 from `out` on, and its verdict. The caller
// gives room for `textBytes` of the keys.
class TextSink {
 public:
  TextSink(const LetterTables& tables, char* out, Verdict sofar = {}) : verdict(sofar), tables_(tables), end_(out) {}
  // A precomposed syllable is three bytes.
  void syllable(char32_t s) {
    end_[0] = static_cast<char>(0xE0 | (s >> 12));
    end_[1] = static_cast<char>(0x80 | ((s >> 6) & 0x3F));
    end_[2] = static_cast<char>(0x80 | (s & 0x3F));
    end_ += 3;
    verdict.endsWithConsonant = false;
  }
  void stray(char32_t letter) {
    end_ += text::encodeUTF8(letter, end_);
    ++verdict.strays;
    verdict.endsWithConsonant = tables_.isConsonant(letter);
  }
  static constexpr bool failed() { return false; }
  char* end() const { return end_; }

  Verdict verdict;

 private:
  const LetterTables& tables_;
  char* end_;
};

// The syllable under construction and where its units go, shared by both
// automata.
template <class Sink>
class Builder {
 public:
  Builder(const LetterTables& letters, Sink& sink) : tables(letters), sink_(sink) {}

  const LetterTables& tables;
  // The letters of the syllable under construction; a slot holds a letter
  // or `none` (a key's letter is a compatibility jamo, never 0).
  static constexpr char32_t none = 0;
  char32_t cho = none, jung = none, jong = none;

  bool failed() const { return sink_.failed(); }

  void stray(char32_t letter) {
    if (letter != none) sink_.stray(letter);
  }

  // Emits the syllable of the slots (which the caller has checked hold an
  // initial and a medial). Letters the tables cannot place — only a foreign
  // layout could deliver them — come out as strays instead of a scalar
  // outside the syllable block; a final that cannot close a syllable is
  // dropped, as Jamo::syllable drops it.
  void emitSyllable(char32_t final) {
    const int c = tables.cho(cho);
    const int v = tables.jung(jung);
    if (c < 0 || v < 0) {
      stray(cho);
      stray(jung);
      stray(final);
      return;
    }
    const int f = final != none ? std::max(tables.jong(final), 0) : 0;
    sink_.syllable(Jamo::syllableBase + static_cast<char32_t>((c * 21 + v) * 28 + f));
  }

  // Three-set flush: the syllable if it has an initial and a medial, else
  // the parts in place as strays; the slots end empty.
  void flush() {
    if (cho != none && jung != none) {
      emitSyllable(jong);
    } else {
      stray(cho);
      stray(jung);
      stray(jong);
    }
    cho = jung = jong = none;
  }

 private:
  Sink& sink_;
};

constexpr char32_t letterOf(char32_t letter) { return letter; }
constexpr char32_t letterOf(const HangulKey& key) { return key.letter; }

template <class Sink>
void stepTwoSet(char32_t letter, Builder<Sink>& b) {
  const LetterTables& t = b.tables;
  if (t.isVowel(letter)) {
    if (!b.jung) {
      b.jung = letter;
    } else if (!b.jong) {
      if (const char32_t compound = t.vowelCombo(b.jung, letter)) {
        b.jung = compound;
      } else {
        if (b.cho) {
          b.emitSyllable(b.none);
        } else {
          b.stray(b.jung);
        }
        b.cho = b.none;
        b.jung = letter;
      }
    } else {
      // A final followed by a vowel moves to the next syllable, whole or
      // as the second half of a compound.
      if (const auto [first, second] = t.finalSplit(b.jong); first) {
        b.emitSyllable(first);
        b.cho = second;
      } else {
        b.emitSyllable(b.none);
        b.cho = b.jong;
      }
      b.jung = letter;
      b.jong = b.none;
    }
    return;
  }
  if (!b.jung) {
    b.stray(b.cho);
    b.cho = letter;
  } else if (!b.cho) {
    b.stray(b.jung);
    b.cho = letter;
    b.jung = b.none;
  } else if (!b.jong) {
    if (t.isFinal(letter)) {
      b.jong = letter;
    } else {
      b.emitSyllable(b.none);
      b.cho = letter;
      b.jung = b.none;
    }
  } else if (const char32_t compound = t.finalCombo(b.jong, letter)) {
    b.jong = compound;
  } else {
    b.emitSyllable(b.jong);
    b.cho = letter;
    b.jung = b.jong = b.none;
  }
}

// After the last letter: what is open comes out.
template <class Sink>
void finishTwoSet(Builder<Sink>& b) {
  if (b.cho && b.jung) {
    b.emitSyllable(b.jong);
  } else if (b.cho) {
    b.stray(b.cho);
  } else {
    b.stray(b.jung);
  }
}

template <class Keys, class Sink>
void runTwoSet(const Keys& keys, Builder<Sink>& b) {
  for (const auto& key : keys) {
    if (b.failed()) return;
    stepTwoSet(letterOf(key), b);
  }
  finishTwoSet(b);
}

template <class Sink>
void stepThreeSet(const HangulKey& key, Builder<Sink>& b) {
  using Role = HangulKey::Role;
  const LetterTables& t = b.tables;
  const char32_t letter = key.letter;
  switch (key.role) {
    case Role::jamo:
      b.flush();
      b.stray(letter);
      break;
    case Role::cho:
      if (!b.jung && !b.jong && b.cho == letter && t.doubledInitial(letter)) {
        b.cho = t.doubledInitial(letter);
      } else {
        b.flush();
        b.cho = letter;
      }
      break;
    case Role::jung:
      if (!b.jong) {
        if (!b.jung) {
          b.jung = letter;
        } else if (const char32_t compound = t.vowelCombo(b.jung, letter)) {
          b.jung = compound;
        } else {
          b.flush();
          b.jung = letter;
        }
      } else {
        b.flush();
        b.jung = letter;
      }
      break;
    case Role::jong:
      if (b.cho && b.jung) {
        if (!b.jong) {
          b.jong = letter;
        } else if (const char32_t compound = t.finalCombo(b.jong, letter)) {
          b.jong = compound;
        } else if (b.jong == letter && t.doubledFinal(letter)) {
          b.jong = t.doubledFinal(letter);
        } else {
          b.flush();
          b.jong = letter;
        }
      } else {
        b.flush();
        b.jong = letter;
      }
      break;
  }
}

template <class Keys, class Sink>
void runThreeSet(const Keys& keys, Builder<Sink>& b) {
  for (const HangulKey& key : keys) {
    if (b.failed()) return;
    stepThreeSet(key, b);
  }
  b.flush();
}

// Runs the automaton the keys call for: the two-set one when every key is a
// plain letter, the three-set one otherwise.
template <class Keys, class Sink>
void run(const Keys& keys, bool anyRole, Builder<Sink>& b) {
  if (anyRole) {
    runThreeSet(keys, b);
  } else {
    runTwoSet(keys, b);
  }
}

bool hasRole(std::span<const HangulKey> keys) {
  return std::any_of(keys.begin(), keys.end(), [](const HangulKey& k) { return k.role != HangulKey::Role::jamo; });
}

// Keys are short (the input method holds at most 40): they and their text
// stay on the stack unless they are not.
constexpr std::size_t inlineKeys = 64;

// Room for the text of keys. Every unit takes at least one letter and is at
// most 4 bytes long; a key brings at most two letters, its own and, on a
// vowel after a compound final, that final's second half.
constexpr std::size_t textBytes(std::size_t keys) { return 8 * keys; }

// Uninitialised room for `size` values of a trivial type: the inline bytes
// are left as they are, since most calls use only a few of them.
template <class T, std::size_t inlineSize>
class Scratch {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  explicit Scratch(std::size_t size) {
    if (size > inlineSize) heap_.resize(size);
  }
  T* data() { return heap_.empty() ? reinterpret_cast<T*>(inline_) : heap_.data(); }

 private:
  alignas(T) unsigned char inline_[inlineSize * sizeof(T)];
  std::vector<T> heap_;
};

// ASCII text read through a layout's table of one-byte keys, every byte
// known to be a key: one byte is one character in ASCII text, CR LF apart.
class TableKeys {
 public:
  using Table = KoreanLayout::ASCIIKeys;

  // Whether the table reads the text so; `anyRole` tells which automaton
  // its keys call for.
  enum class Reading : std::uint8_t {
    allKeys,   // every byte is a key
    notAKey,   // a byte is no key, and nothing after it can join it
    undecided  // no table, a CR, a byte past ASCII, or a byte of no key that may join what follows
  };
  static Reading read(std::string_view text, const Table* table, bool& anyRole) {
    if (!table) return Reading::undecided;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= table->size() || c == '\r') return Reading::undecided;
      const std::optional<HangulKey>& key = (*table)[c];
      if (!key) return text::isASCII(text.substr(i + 1)) ? Reading::notAKey : Reading::undecided;
      anyRole |= key->role != HangulKey::Role::jamo;
    }
    return Reading::allKeys;
  }

  TableKeys(std::string_view text, const Table& table) : text_(text), table_(table) {}

  class Iterator {
   public:
    Iterator(const char* at, const Table& table) : at_(at), table_(&table) {}
    const HangulKey& operator*() const { return *(*table_)[static_cast<unsigned char>(*at_)]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const char* at_;
    const Table* table_;
  };
  Iterator begin() const { return {text_.data(), table_}; }
  Iterator end() const { return {text_.data() + text_.size(), table_}; }

 private:
  std::string_view text_;
  const Table& table_;
};

// Maps the keys through the layout and runs the automaton they call for;
// false when a character is no key of the layout. Typed keys are nearly
// always ASCII, read straight from the layout's table; anything else is
// taken a user-perceived character at a time.
template <class Sink>
bool composeKeys(std::string_view keys, const KoreanLayout& layout, Builder<Sink>& b) {
  const TableKeys::Table* table = layout.asciiKeys();
  bool anyRole = false;
  switch (TableKeys::read(keys, table, anyRole)) {
    case TableKeys::Reading::allKeys: run(TableKeys(keys, *table), anyRole, b); return true;
    case TableKeys::Reading::notAKey: return false;
    case TableKeys::Reading::undecided: break;
  }
  Scratch<HangulKey, inlineKeys> room(keys.size());
  HangulKey* mapped = room.data();
  std::size_t count = 0;
  anyRole = false;
  bool known = true;
  text::forEachCharacter(keys, [&](std::string_view c) {
    const std::optional<HangulKey> key = layout.key(c);
    if (!key) return known = false;
    mapped[count++] = *key;
    anyRole |= key->role != HangulKey::Role::jamo;
    return true;
  });
  if (!known) return false;
  run(std::span<const HangulKey>(mapped, count), anyRole, b);
  return true;
}

std::optional<Result> cleanResult(Result r, const CleanSink& sink) {
  if (sink.failed() || !r.isClean()) return std::nullopt;
  return r;
}

// The text of the composition, built on the stack without its units; none
// when a character is no key, or, if asked, when the composition is broken.
std::optional<std::string> textOf(std::string_view keys, const KoreanLayout& layout, bool unbrokenOnly) {
  const LetterTables& tables = LetterTables::shared();
  Scratch<char, textBytes(inlineKeys)> room(textBytes(keys.size()));
  TextSink sink(tables, room.data());
  Builder b(tables, sink);
  if (!composeKeys(keys, layout, b) || (unbrokenOnly && sink.verdict.isBroken())) return std::nullopt;
  return std::string(room.data(), static_cast<std::size_t>(sink.end() - room.data()));
}

}  // namespace

std::string Result::text() const {
  std::string out;
  out.reserve(units.size() * 3);
  for (const Unit& u : units) text::appendUTF8(out, u.character);
  return out;
}

std::vector<char32_t> Result::strayJamo() const {
  std::vector<char32_t> out;
  for (const Unit& u : units) {
    if (u.kind == Unit::Kind::jamo) out.push_back(u.character);
  }
  return out;
}

bool Result::hasStrayJamo() const {
  return std::any_of(units.begin(), units.end(), [](const Unit& u) { return u.kind == Unit::Kind::jamo; });
}

bool Result::endsWithPendingConsonant() const {
  return !units.empty() && units.back().kind == Unit::Kind::jamo && Jamo::isConsonant(units.back().character);
}

bool Result::isBroken() const {
  const auto strays = static_cast<std::size_t>(
      std::count_if(units.begin(), units.end(), [](const Unit& u) { return u.kind == Unit::Kind::jamo; }));
  return strays > (endsWithPendingConsonant() ? 1u : 0u);
}

std::optional<Result> compose(std::string_view keys, const KoreanLayout& layout) {
  Result r;
  r.units.reserve(keys.size());
  UnitSink sink(r.units);
  Builder b(LetterTables::shared(), sink);
  if (!composeKeys(keys, layout, b)) return std::nullopt;
  return r;
}

std::optional<std::string> composeText(std::string_view keys, const KoreanLayout& layout) {
  return textOf(keys, layout, false);
}

std::optional<std::string> composeUnbrokenText(std::string_view keys, const KoreanLayout& layout) {
  return textOf(keys, layout, true);
}

std::optional<Result> composeClean(std::string_view keys, const KoreanLayout& layout, std::size_t maxSyllables) {
  Result r;
  CleanSink sink(r.units, maxSyllables);
  Builder b(LetterTables::shared(), sink);
  if (!composeKeys(keys, layout, b)) return std::nullopt;
  return cleanResult(std::move(r), sink);
}

std::optional<Result> composeClean(std::span<const HangulKey> keys, std::size_t maxSyllables) {
  Result r;
  CleanSink sink(r.units, maxSyllables);
  Builder b(LetterTables::shared(), sink);
  run(keys, hasRole(keys), b);
  return cleanResult(std::move(r), sink);
}

Result compose(std::span<const char32_t> jamos) {
  Result r;
  r.units.reserve(jamos.size());
  UnitSink sink(r.units);
  Builder b(LetterTables::shared(), sink);
  runTwoSet(jamos, b);
  return r;
}

Result composeRoles(std::span<const HangulKey> keys) {
  Result r;
  r.units.reserve(keys.size());
  UnitSink sink(r.units);
  Builder b(LetterTables::shared(), sink);
  runThreeSet(keys, b);
  return r;
}

// MARK: Composition

namespace {

// The most one key adds to the text: a three-set key may settle the open
// syllable as three strays and add a fourth, and the new open syllable
// closes as up to three more, each at most four bytes.
constexpr std::size_t keyBytes = 32;

}  // namespace

Composition::Composition(std::shared_ptr<const KoreanLayout> layout, std::size_t expectedKeys)
    : layout_(std::move(layout)), table_(layout_->asciiKeys()) {
  held_.reserve(expectedKeys);
  text_.resize(textBytes(expectedKeys) + 2 * keyBytes);
}

// A key is pushed as one piece of straight code: the automaton's step and
// the closing of the open syllable are inlined into it.
[[gnu::flatten]] void Composition::push(std::string_view character) {
  if (unmapped_ > 0) {
    ++unmapped_;
    return;
  }
  std::optional<HangulKey> key;
  if (table_ && character.size() == 1 && static_cast<unsigned char>(character[0]) < table_->size()) {
    key = (*table_)[static_cast<unsigned char>(character[0])];
  } else {
    key = layout_->key(character);
  }
  if (!key) {
    unmapped_ = 1;
    return;
  }
  held_.push_back({*key, state_});
  // The first key with a role sends the whole list to the three-set
  // automaton, as `compose` does; the first key of all only picks it.
  const bool threeSet = (state_.flags & State::anyRole) != 0 || key->role != HangulKey::Role::jamo;
  if (held_.size() == 1) threeSet_ = threeSet;
  if (threeSet != threeSet_) {
    replay();
  } else {
    step(*key);
  }
}

bool Composition::pop() {
  if (unmapped_ > 0) {
    --unmapped_;
    return true;
  }
  if (held_.empty()) return false;
  state_ = held_.back().before;
  held_.pop_back();
  // Taking back the only key with a role sends the rest to the two-set one.
  if (((state_.flags & State::anyRole) != 0) != threeSet_) {
    replay();
  } else {
    close();
  }
  return true;
}

void Composition::clear() {
  held_.clear();
  unmapped_ = 0;
  state_ = State{};
  textSize_ = 0;
  threeSet_ = false;
}

void Composition::step(const HangulKey& key) {
  if (text_.size() < state_.textSize + 2 * keyBytes) text_.resize(2 * text_.size() + 2 * keyBytes);
  const LetterTables& tables = LetterTables::shared();
  char* const start = text_.data();
  TextSink sink(tables, start + state_.textSize, {state_.strays, (state_.flags & State::endsWithConsonant) != 0});
  Builder b(tables, sink);
  b.cho = state_.cho;
  b.jung = state_.jung;
  b.jong = state_.jong;
  if (threeSet_) {
    stepThreeSet(key, b);
  } else {
    stepTwoSet(key.letter, b);
  }
  state_.cho = b.cho;
  state_.jung = b.jung;
  state_.jong = b.jong;
  state_.textSize = static_cast<std::uint32_t>(sink.end() - start);
  state_.strays = static_cast<std::uint32_t>(sink.verdict.strays);
  const bool anyRole = (state_.flags & State::anyRole) != 0 || key.role != HangulKey::Role::jamo;
  state_.flags = static_cast<std::uint8_t>((sink.verdict.endsWithConsonant ? State::endsWithConsonant : 0) |
                                           (anyRole ? State::anyRole : 0));
  close();
}

// Composes the keys held again from the start on the automaton they call
// for. Only a layout that has keys both with and without roles needs it,
// when the first key with a role comes or goes; rare enough to stay out of
// `push`.
[[gnu::noinline]] void Composition::replay() {
  threeSet_ =
      std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.key.role != HangulKey::Role::jamo; });
  state_ = State{};
  textSize_ = 0;
  for (Held& held : held_) {
    held.before = state_;
    step(held.key);
  }
}

// Puts the open syllable after the settled text, as it comes out if the
// keys end here, and notes whether the whole text is then broken.
void Composition::close() {
  const LetterTables& tables = LetterTables::shared();
  char* const start = text_.data();
  TextSink sink(tables, start + state_.textSize, {state_.strays, (state_.flags & State::endsWithConsonant) != 0});
  // Most often the open syllable has its initial and medial, and both
  // automata close it the same way: straight to its syllable. An empty
  // slot has no index either.
  if (const int c = tables.cho(state_.cho), v = tables.jung(state_.jung); c >= 0 && v >= 0) {
    const int f = state_.jong != 0 ? std::max(tables.jong(state_.jong), 0) : 0;
    sink.syllable(Jamo::syllableBase + static_cast<char32_t>((c * 21 + v) * 28 + f));
  } else {
    Builder b(tables, sink);
    b.cho = state_.cho;
    b.jung = state_.jung;
    b.jong = state_.jong;
    if (threeSet_) {
      b.flush();
    } else {
      finishTwoSet(b);
    }
  }
  textSize_ = static_cast<std::size_t>(sink.end() - start);
  state_.flags =
      static_cast<std::uint8_t>(sink.verdict.isBroken() ? state_.flags | State::broken : state_.flags & ~State::broken);
}

void Composition::appendText(std::string& out) const {
  if (isComposed()) out.append(text());
}

}  // namespace pommelbox::HangulComposer
