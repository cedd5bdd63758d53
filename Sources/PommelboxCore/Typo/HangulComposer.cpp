#include "PommelboxCore/Typo/HangulComposer.h"

#include <algorithm>
#include <array>

#include "PommelboxCore/Typo/Jamo.h"
#include "PommelboxCore/Typo/KoreanLayout.h"
#include "PommelboxCore/Typo/TextCharacters.h"

namespace pommelbox::HangulComposer {
namespace {

// The syllable under construction and the output so far, shared by both
// automata.
class Builder {
 public:
  explicit Builder(std::size_t keys) { out_.units.reserve(keys); }
  Builder() = default;

  std::optional<char32_t> cho, jung, jong;

  // Asks for a clean result of at most `maxSyllables` units: the automata
  // give up (`failed`) as soon as the output can no longer be one, since
  // units are only ever appended.
  void requireClean(std::size_t maxSyllables) {
    cleanOnly_ = true;
    maxUnits_ = maxSyllables;
  }
  bool failed() const { return failed_; }

  void stray(std::optional<char32_t> letter) {
    if (!letter) return;
    if (cleanOnly_) {
      failed_ = true;  // the output is thrown away: no need to keep the letter
      return;
    }
    out_.units.push_back(Unit::jamo(*letter));
  }

  // Appends the syllable of the slots (which the caller has checked hold an
  // initial and a medial). Letters the tables cannot place — only a foreign
  // layout could deliver them — come out as strays instead of a scalar
  // outside the syllable block.
  void emitSyllable(std::optional<char32_t> final) {
    if (auto s = Jamo::syllable(*cho, *jung, final)) {
      out_.units.push_back(Unit::syllable(*s));
      if (out_.units.size() > maxUnits_) failed_ = true;
    } else {
      stray(cho);
      stray(jung);
      stray(final);
    }
  }

  // Three-set flush: the syllable if it has an initial and a medial, else
  // the parts in place as strays; the slots end empty.
  void flush() {
    if (cho && jung) {
      emitSyllable(jong);
    } else {
      stray(cho);
      stray(jung);
      stray(jong);
    }
    cho = jung = jong = std::nullopt;
  }

  Result take() { return std::move(out_); }

 private:
  Result out_;
  bool cleanOnly_ = false;
  bool failed_ = false;
  std::size_t maxUnits_ = static_cast<std::size_t>(-1);
};

bool isFinal(char32_t letter) { return Jamo::jongIndex(letter).has_value(); }

void runTwoSet(std::span<const char32_t> jamos, Builder& b) {
  for (const char32_t letter : jamos) {
    if (b.failed()) return;
    if (Jamo::isVowel(letter)) {
      if (!b.jung) {
        b.jung = letter;
      } else if (!b.jong) {
        if (auto compound = Jamo::vowelCombo(*b.jung, letter)) {
          b.jung = compound;
        } else {
          if (b.cho) {
            b.emitSyllable(std::nullopt);
          } else {
            b.stray(b.jung);
          }
          b.cho = std::nullopt;
          b.jung = letter;
        }
      } else {
        // A final followed by a vowel moves to the next syllable, whole or
        // as the second half of a compound.
        if (auto split = Jamo::finalSplit(*b.jong)) {
          b.emitSyllable(split->first);
          b.cho = split->second;
        } else {
          b.emitSyllable(std::nullopt);
          b.cho = b.jong;
        }
        b.jung = letter;
        b.jong = std::nullopt;
      }
      continue;
    }
    if (!b.jung) {
      b.stray(b.cho);
      b.cho = letter;
    } else if (!b.cho) {
      b.stray(b.jung);
      b.cho = letter;
      b.jung = std::nullopt;
    } else if (!b.jong) {
      if (isFinal(letter)) {
        b.jong = letter;
      } else {
        b.emitSyllable(std::nullopt);
        b.cho = letter;
        b.jung = std::nullopt;
      }
    } else if (auto compound = Jamo::finalCombo(*b.jong, letter)) {
      b.jong = compound;
    } else {
      b.emitSyllable(b.jong);
      b.cho = letter;
      b.jung = b.jong = std::nullopt;
    }
  }
  if (b.cho && b.jung) {
    b.emitSyllable(b.jong);
  } else if (b.cho) {
    b.stray(b.cho);
  } else {
    b.stray(b.jung);
  }
}

void runThreeSet(std::span<const HangulKey> keys, Builder& b) {
  using Role = HangulKey::Role;
  for (const HangulKey& key : keys) {
    if (b.failed()) return;
    const char32_t letter = key.letter;
    switch (key.role) {
      case Role::jamo:
        b.flush();
        b.stray(letter);
        break;
      case Role::cho:
        if (!b.jung && !b.jong && b.cho == letter && Jamo::doubledInitial(letter)) {
          b.cho = Jamo::doubledInitial(letter);
        } else {
          b.flush();
          b.cho = letter;
        }
        break;
      case Role::jung:
        if (!b.jong) {
          if (!b.jung) {
            b.jung = letter;
          } else if (auto compound = Jamo::vowelCombo(*b.jung, letter)) {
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
          } else if (auto compound = Jamo::finalCombo(*b.jong, letter)) {
            b.jong = compound;
          } else if (b.jong == letter && Jamo::doubledFinal(letter)) {
            b.jong = Jamo::doubledFinal(letter);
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
  b.flush();
}

// Runs the automaton the keys call for: the two-set one when every key is a
// plain letter, the three-set one otherwise.
void run(std::span<const HangulKey> keys, Builder& b) {
  if (std::any_of(keys.begin(), keys.end(), [](const HangulKey& k) { return k.role != HangulKey::Role::jamo; })) {
    runThreeSet(keys, b);
    return;
  }
  // Words are short; keep the letters on the stack unless they are not.
  constexpr std::size_t inlineKeys = 64;
  std::array<char32_t, inlineKeys> inlineLetters;
  std::vector<char32_t> heapLetters;
  if (keys.size() > inlineKeys) heapLetters.resize(keys.size());
  char32_t* letters = keys.size() > inlineKeys ? heapLetters.data() : inlineLetters.data();
  for (std::size_t i = 0; i < keys.size(); ++i) letters[i] = keys[i].letter;
  runTwoSet(std::span<const char32_t>(letters, keys.size()), b);
}

// Maps the keys through the layout and runs the automaton they call for;
// false when a key is no key of the layout.
bool composeKeys(std::string_view keys, const KoreanLayout& layout, Builder& b) {
  constexpr std::size_t inlineKeys = 64;
  std::array<HangulKey, inlineKeys> inlineMapped;
  std::vector<HangulKey> heapMapped;
  if (keys.size() > inlineKeys) heapMapped.resize(keys.size());
  HangulKey* mapped = keys.size() > inlineKeys ? heapMapped.data() : inlineMapped.data();
  std::size_t count = 0;
  bool known = true;
  auto add = [&](const std::optional<HangulKey>& key) {
    if (!key) return known = false;
    mapped[count++] = *key;
    return true;
  };
  // One byte is one character in ASCII text, CR LF apart.
  const KoreanLayout::ASCIIKeys* table = layout.asciiKeys();
  if (table && text::isASCII(keys) && keys.find("\r\n") == std::string_view::npos) {
    for (const char c : keys) {
      if (!add((*table)[static_cast<unsigned char>(c)])) break;
    }
  } else {
    text::forEachCharacter(keys, [&](std::string_view c) { return add(layout.key(c)); });
  }
  if (!known) return false;
  run(std::span<const HangulKey>(mapped, count), b);
  return true;
}

std::optional<Result> cleanResult(Builder& b) {
  if (b.failed()) return std::nullopt;
  Result r = b.take();
  if (!r.isClean()) return std::nullopt;
  return r;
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
  Builder b(keys.size());
  if (!composeKeys(keys, layout, b)) return std::nullopt;
  return b.take();
}

std::optional<Result> composeClean(std::string_view keys, const KoreanLayout& layout, std::size_t maxSyllables) {
  Builder b;
  b.requireClean(maxSyllables);
  if (!composeKeys(keys, layout, b)) return std::nullopt;
  return cleanResult(b);
}

std::optional<Result> composeClean(std::span<const HangulKey> keys, std::size_t maxSyllables) {
  Builder b;
  b.requireClean(maxSyllables);
  run(keys, b);
  return cleanResult(b);
}

Result compose(std::span<const char32_t> jamos) {
  Builder b(jamos.size());
  runTwoSet(jamos, b);
  return b.take();
}

Result composeRoles(std::span<const HangulKey> keys) {
  Builder b(keys.size());
  runThreeSet(keys, b);
  return b.take();
}

}  // namespace pommelbox::HangulComposer
