#pragma once
// Fonts of the view layer: the platform's text styles and system fonts by size,
// weight and design. Latin text uses a clean sans face; Korean falls back to
// Noto Sans CJK KR through fontconfig.

#include <cstdint>

namespace platform::views {

enum class TextStyle : std::uint8_t {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  subheadline,
  body,
  callout,
  footnote,
  caption,
  caption2,
};

enum class FontWeight : std::uint8_t { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

enum class FontDesign : std::uint8_t { normal, monospaced, rounded, serif };

struct Font {
  double size = 13;
  FontWeight weight = FontWeight::regular;
  FontDesign design = FontDesign::normal;
  bool italic = false;
  bool monospacedDigits = false;  // digits of equal width, so figures line up

  constexpr Font() = default;
  constexpr Font(TextStyle style);  // NOLINT: `.font(TextStyle::caption)` reads as the platform's
  static constexpr Font system(double size, FontWeight weight = FontWeight::regular,
                               FontDesign design = FontDesign::normal) {
    Font f;
    f.size = size;
    f.weight = weight;
    f.design = design;
    return f;
  }

  constexpr Font withWeight(FontWeight w) const {
    Font f = *this;
    f.weight = w;
    return f;
  }
  constexpr Font bold() const { return withWeight(FontWeight::bold); }
  constexpr Font monospaced() const {
    Font f = *this;
    f.design = FontDesign::monospaced;
    return f;
  }
  constexpr Font monospacedDigit() const {
    Font f = *this;
    f.monospacedDigits = true;
    return f;
  }
  constexpr Font italicized() const {
    Font f = *this;
    f.italic = true;
    return f;
  }
  bool operator==(const Font&) const = default;
};

// Point sizes and weights of the text styles on the desktop platform.
constexpr Font::Font(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle: size = 26; break;
    case TextStyle::title: size = 22; break;
    case TextStyle::title2: size = 17; break;
    case TextStyle::title3: size = 15; break;
    case TextStyle::headline:
      size = 13;
      weight = FontWeight::bold;
      break;
    case TextStyle::subheadline: size = 11; break;
    case TextStyle::body: size = 13; break;
    case TextStyle::callout: size = 12; break;
    case TextStyle::footnote: size = 10; break;
    case TextStyle::caption: size = 10; break;
    case TextStyle::caption2: size = 10; break;
  }
}

}  // namespace platform::views
