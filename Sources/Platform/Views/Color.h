#pragma once
// Colours of the view layer: fixed sRGB colours and semantic colours that
// resolve per colour scheme to values close to the platform's light and dark
// appearances.

#include <cstdint>
#include <string>

namespace platform::views {

enum class ColorScheme : std::uint8_t { light, dark };

// A resolved colour, straight (not premultiplied) alpha, components 0...1.
struct RGBA {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const RGBA&) const = default;
};

// `a` drawn over the opaque `b`.
RGBA composite(RGBA a, RGBA b);
// Largest difference of the red, green and blue components, 0...255.
int channelDistance(RGBA a, RGBA b);
std::string describe(RGBA c);

enum class SemanticColor : std::uint8_t {
  fixed,
  windowBackground,
  controlBackground,
  textBackground,
  control,  // the face of a bordered button or pop-up
  label,
  secondaryLabel,
  tertiaryLabel,
  quaternaryLabel,
  separator,
  accent,  // whatever the environment's accent colour is
  systemBlue,
  systemGreen,
  systemOrange,
  systemRed,
  systemYellow,
  systemGray,
  systemPurple,
  systemPink,
  white,
  black,
  clear,
  systemBrown,
};

class Color {
 public:
  constexpr Color() = default;
  constexpr Color(SemanticColor semantic) : semantic_(semantic) {}  // NOLINT: colours read as values
  static constexpr Color sRGB(double r, double g, double b, double alpha = 1) {
    Color c;
    c.rgba_ = {r, g, b, alpha};
    return c;
  }
  static constexpr Color grayscale(double level, double alpha = 1) { return sRGB(level, level, level, alpha); }

  // Multiplies the colour's own alpha, as the platform's `opacity(_:)` does.
  constexpr Color opacity(double value) const {
    Color c = *this;
    c.opacity_ *= value;
    return c;
  }

  constexpr SemanticColor semantic() const { return semantic_; }
  constexpr double opacityFactor() const { return opacity_; }

  // The colour under a scheme; `accent` stands in for SemanticColor::accent.
  RGBA resolve(ColorScheme scheme, RGBA accent) const;

  bool operator==(const Color&) const = default;

  static const Color windowBackground;
  static const Color controlBackground;
  static const Color textBackground;
  static const Color control;
  static const Color label;
  static const Color primary;  // the label colour
  static const Color secondaryLabel;
  static const Color secondary;
  static const Color tertiaryLabel;
  static const Color quaternaryLabel;
  static const Color separator;
  static const Color accentColor;
  static const Color blue;
  static const Color green;
  static const Color orange;
  static const Color red;
  static const Color yellow;
  static const Color gray;
  static const Color purple;
  static const Color pink;
  static const Color brown;
  static const Color white;
  static const Color black;
  static const Color clear;

 private:
  SemanticColor semantic_ = SemanticColor::fixed;
  RGBA rgba_{};
  double opacity_ = 1;
};

inline constexpr Color Color::windowBackground{SemanticColor::windowBackground};
inline constexpr Color Color::controlBackground{SemanticColor::controlBackground};
inline constexpr Color Color::textBackground{SemanticColor::textBackground};
inline constexpr Color Color::control{SemanticColor::control};
inline constexpr Color Color::label{SemanticColor::label};
inline constexpr Color Color::primary{SemanticColor::label};
inline constexpr Color Color::secondaryLabel{SemanticColor::secondaryLabel};
inline constexpr Color Color::secondary{SemanticColor::secondaryLabel};
inline constexpr Color Color::tertiaryLabel{SemanticColor::tertiaryLabel};
inline constexpr Color Color::quaternaryLabel{SemanticColor::quaternaryLabel};
inline constexpr Color Color::separator{SemanticColor::separator};
inline constexpr Color Color::accentColor{SemanticColor::accent};
inline constexpr Color Color::blue{SemanticColor::systemBlue};
inline constexpr Color Color::green{SemanticColor::systemGreen};
inline constexpr Color Color::orange{SemanticColor::systemOrange};
inline constexpr Color Color::red{SemanticColor::systemRed};
inline constexpr Color Color::yellow{SemanticColor::systemYellow};
inline constexpr Color Color::gray{SemanticColor::systemGray};
inline constexpr Color Color::purple{SemanticColor::systemPurple};
inline constexpr Color Color::pink{SemanticColor::systemPink};
inline constexpr Color Color::brown{SemanticColor::systemBrown};
inline constexpr Color Color::white{SemanticColor::white};
inline constexpr Color Color::black{SemanticColor::black};
inline constexpr Color Color::clear{SemanticColor::clear};

}  // namespace platform::views
