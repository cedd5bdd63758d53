#pragma once
// The short label of an input source, as a rule one glyph: "한" for the
// Korean 2-set layout, "세" for the 3-set layouts, one glyph for each of
// twenty common languages, else the first letter of the source's name. The
// sources section shows it as each row's badge; the status item and the
// switching model use it for the current source and the app's own input
// method.
// Pure functions; each returns a text that is never empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox {

enum class IMELanguage : std::uint8_t;

namespace SourceLabel {

// The system's Korean layouts by identifier first, then the source's first
// language, then the upper-cased first character of its name ("?" for none).
std::string label(const std::optional<std::string>& id, const std::vector<std::string>& languages,
                  std::string_view name);
// The label of the app's own input method in `language`; Korean is labelled
// after its layout.
std::string imeLabel(IMELanguage language, const std::optional<std::string>& koreanLayout);
// "세" for a layout whose name starts with "sebeolsik", else "한".
std::string koreanLabel(const std::optional<std::string>& layoutName);

}  // namespace SourceLabel
}  // namespace pommelbox
