#pragma once
// Korean keyboard layouts. A layout maps the character a key press typed (on
// the key positions of a US keyboard; "Q" for the shifted q key) to its Korean
// meaning, or to a plain symbol on the shifted keys of the three-set layouts.
// Layouts are stateless constants: the shared instances may be used from any
// thread, and any two references to the same kind are interchangeable. No
// member throws: a character a layout does not know answers none.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Hangul/HangulKey.h"

namespace pommelbox {

class KoreanLayout {
 public:
  virtual ~KoreanLayout() = default;

  // The Korean meaning of a typed character; none when it is no Hangul key here.
  virtual std::optional<HangulKey> key(std::string_view character) const = 0;
  // Plain text the character types here instead of a jamo, none otherwise.
  virtual std::optional<std::string> literal(std::string_view character) const;
  // Whether a capital letter other than the layout's own shifted Hangul keys
  // suggests the user is typing English.
  virtual bool capitalMeansEnglish() const = 0;
  // The platform keyboard input source this layout mirrors.
  virtual std::string_view inputSourceID() const = 0;
  // The name of the layout's type ("DubeolsikLayout"); stable, distinct per kind.
  virtual std::string_view typeName() const = 0;

  // The answers of `key(for:)` for the 128 one-byte characters, when the
  // layout has them as a table: lets composition skip a call per key.
  using ASCIIKeys = std::array<std::optional<HangulKey>, 128>;
  virtual const ASCIIKeys* asciiKeys() const { return nullptr; }
};

using KoreanLayoutRef = std::shared_ptr<const KoreanLayout>;
using KoreanLayoutList = std::vector<KoreanLayoutRef>;

// Two-set layout: plain letters, the composer decides their roles.
class DubeolsikLayout final : public KoreanLayout {
 public:
  static KoreanLayoutRef shared();

  std::optional<HangulKey> key(std::string_view character) const override;
  bool capitalMeansEnglish() const override { return true; }
  std::string_view inputSourceID() const override;
  std::string_view typeName() const override { return "DubeolsikLayout"; }
  const ASCIIKeys* asciiKeys() const override;

  // Q W E R T O P: the shifted keys that type a different jamo.
  static bool isKoreanShiftKey(std::string_view character);
};

// Three-set layouts: each key fixes the role of its letter. The 390 and the
// Final layout differ only in their tables.
template <bool Final>
class SebeolsikLayout final : public KoreanLayout {
 public:
  static KoreanLayoutRef shared();

  std::optional<HangulKey> key(std::string_view character) const override;
  std::optional<std::string> literal(std::string_view character) const override;
  bool capitalMeansEnglish() const override { return false; }
  std::string_view inputSourceID() const override;
  std::string_view typeName() const override { return Final ? "SebeolsikFinalLayout" : "Sebeolsik390Layout"; }
  const ASCIIKeys* asciiKeys() const override;
};

extern template class SebeolsikLayout<false>;
extern template class SebeolsikLayout<true>;
using Sebeolsik390Layout = SebeolsikLayout<false>;
using SebeolsikFinalLayout = SebeolsikLayout<true>;

}  // namespace pommelbox
