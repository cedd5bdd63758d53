/*
 * Draws the menu-bar pill in each preview state with the status item's own renderer and lays the
 * results out as one sheet. rows builds the captioned images fresh at each call. view enlarges
 * each one four times and stacks the rows top-left with their captions.
 */
#include "PommelboxUI/RenderUI/MenuBarPreview.h"

#include <optional>

#include "Platform/Views/Views.h"
#include "PommelboxUI/StatusMenu/StatusPillRenderer.h"

namespace pommelbox::MenuBarPreview {

namespace views = platform::views;

namespace {

// Applied to both width and height, so an image 22 points wide shows 88 wide.
constexpr double enlargement = 4;

Row row(std::string caption, StatusBadge badge, bool tinted, std::optional<StatusIndicators::Focus> focus) {
  return {std::move(caption), StatusPillRenderer::image(badge, tinted, focus)};
}

}  // namespace

std::vector<Row> rows() {
  // The two badges share both labels and differ only in their last field.
  const StatusBadge korean{"한", "영", true};
  const StatusBadge english{"한", "영", false};
  using Focus = StatusIndicators::Focus;
  return {
      row("평소 (한)", korean, false, std::nullopt),
      row("평소 (영)", english, false, std::nullopt),
      row("잠 안 재우기 (빨강)", korean, true, std::nullopt),
      row("집중 30%", korean, false, Focus{0.3, true}),
      row("집중 70%", korean, false, Focus{0.7, true}),
      row("빨강 + 집중 60% (영)", english, true, Focus{0.6, true}),
      row("집중 켬, 권한 없음 (점선)", korean, false, Focus{0.6, false}),
      row("라벨 한 글자", StatusBadge{"A", std::nullopt, true}, false, std::nullopt),
  };
}

views::View view() {
  using namespace views;
  std::vector<View> entries;
  for (const Row& r : rows()) {
    const Size shown{r.image.size.width * enlargement, r.image.size.height * enlargement};
    entries.push_back(HStack(VAlign::center, 16, {r.image.view(shown).foreground(Color::primary), Text(r.caption)}));
  }
  // The frame lets the sheet fill whatever space it gets while keeping the rows pinned to the
  // top-left corner.
  return VStack(HAlign::leading, 10, std::move(entries))
      .padding(20)
      .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading});
}

}  // namespace pommelbox::MenuBarPreview
