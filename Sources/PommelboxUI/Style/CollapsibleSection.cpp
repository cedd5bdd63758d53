/*
 * Implements the collapsible section as a Component that keeps its own expanded flag and rebuilds
 * its view in body(). The view is a header button holding the chevron and the title, with the
 * content below it while expanded. A click flips the flag inside an animation and invalidates the
 * component so body() runs again. The string overload wraps its fixed title in a closure and goes
 * through the closure overload.
 */
#include "PommelboxUI/Style/CollapsibleSection.h"

#include <utility>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

namespace {

using namespace views;

class Section final : public Component {
 public:
  Section(std::function<std::string()> title, std::function<View()> content)
      : title_(std::move(title)), content_(std::move(content)) {}

  View body() override {
    const View header = HStack(VAlign::center, 6,
                               {
                                   Image("chevron.right"_symbol)
                                       .font(Font(TextStyle::caption).withWeight(FontWeight::semibold))
                                       .rotationEffect(expanded_ ? 90 : 0)
                                       .frame({.width = 14})
                                       .accessibilityHidden(),
                                   Text(title_ ? title_() : std::string()).fontWeight(FontWeight::semibold),
                                   Spacer(),
                               })
                            .padding(EdgeInsets{6, 0, 6, 0})
                            .contentShape();
    std::vector<View> items{Button(header,
                                   [this] {
                                     withAnimation(Animation::easeInOut(collapsibleSectionAnimation), [this] {
                                       expanded_ = !expanded_;
                                       // expanded_ is a plain field, so without invalidate() the
                                       // view would not be rendered again after the flip.
                                       invalidate();
                                     });
                                   })
                                .buttonStyle(PlainButtonStyle{})
                                .accessibilityValue(L10n::t(expanded_ ? L10n::Key::expanded : L10n::Key::collapsed))};
    // The content closure runs only while open; a null content shows the header alone.
    if (expanded_ && content_) items.push_back(content_());
    return VStack(HAlign::leading, 6, std::move(items));
  }

 private:
  std::function<std::string()> title_;
  std::function<View()> content_;
  bool expanded_ = false;
};

}  // namespace

View CollapsibleSection(std::string title, std::function<View()> content) {
  return CollapsibleSection([title = std::move(title)] { return title; }, std::move(content));
}

View CollapsibleSection(std::function<std::string()> title, std::function<View()> content) {
  return component<Section>(std::move(title), std::move(content));
}

}  // namespace pommelbox
