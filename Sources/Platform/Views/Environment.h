#pragma once
// Values that flow down the view tree: set by a modifier on a view, seen by
// everything inside it.

#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/Views/Color.h"
#include "Platform/Views/Font.h"

namespace platform::views {

class ButtonStyle;

enum class ToggleStyle : std::uint8_t { automatic, switchStyle, checkbox };
enum class PickerStyle : std::uint8_t { automatic, menu, segmented, radioGroup };
// A text field's own look: a bezel around it, or nothing but its text.
enum class TextFieldStyle : std::uint8_t { automatic, plain };
enum class TextAlignment : std::uint8_t { leading, center, trailing };
// Where a text that does not fit gives way: its start, middle or end.
enum class TruncationMode : std::uint8_t { head, middle, tail };

struct Environment {
  ColorScheme colorScheme = ColorScheme::light;
  bool isEnabled = true;
  Font font = Font(TextStyle::body);
  // Set by `.fontWeight()`, `.bold()` and `.monospaced()`: they change every
  // font inside, also one set closer to the text, as the platform's do.
  std::optional<FontWeight> fontWeight;
  std::optional<FontDesign> fontDesign;
  bool monospacedDigits = false;
  Color accentColor = Color::blue;
  std::optional<Color> foreground;  // none: the label colour
  std::optional<int> lineLimit;
  TextAlignment multilineTextAlignment = TextAlignment::leading;
  TruncationMode truncationMode = TruncationMode::tail;
  ToggleStyle toggleStyle = ToggleStyle::automatic;
  PickerStyle pickerStyle = PickerStyle::automatic;
  TextFieldStyle textFieldStyle = TextFieldStyle::automatic;
  std::shared_ptr<const ButtonStyle> buttonStyle;  // none: the bordered push button
  bool labelsHidden = false;
  bool textSelectable = false;
  // A focused control draws its focus ring.
  bool focusEffect = true;

  RGBA resolve(const Color& c) const { return c.resolve(colorScheme, accentColor.resolve(colorScheme, {})); }
  RGBA foregroundColor() const { return resolve(foreground.value_or(Color::label)); }
};

}  // namespace platform::views
