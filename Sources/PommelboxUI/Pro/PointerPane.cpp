/*
 * Draws the Pointer pane as a component that observes the ProController. body rebuilds a segmented
 * picker for each of the mouse and the trackpad, a red notice while the controller reports a
 * scroll problem, and the optional mouse-buttons card, all inside the shared tool-pane scaffold.
 * The pickers read and write through bindings to the controller, so the component holds only its
 * content.
 */
#include "PommelboxUI/Pro/PointerPane.h"

#include <utility>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"

namespace pommelbox {

namespace {

using namespace platform::views;
using L10n::Key;

View pointerNotice(const std::string& text) { return Text(text).font(TextStyle::callout).foreground(Color::red); }

class PointerPaneView final : public Component {
 public:
  // Observing the controller makes body run again after its changes, so the notice appears or
  // vanishes after setScrollDirection.
  explicit PointerPaneView(PointerPaneContent content) : content_(std::move(content)) { observe(*content_.pro); }

  View body() override {
    const auto& pro = *content_.pro;
    std::vector<View> scroll{scrollRow(L10n::t(Key::scrollMouse), ScrollDevice::mouse),
                             scrollRow(L10n::t(Key::scrollTrackpad), ScrollDevice::trackpad)};
    // The notice sits below both rows, inside the scroll card.
    if (pro.scrollNotice()) scroll.push_back(pointerNotice(*pro.scrollNotice()));
    std::vector<View> cards{FeatureCard("arrow.up.arrow.down"_symbol, L10n::t(Key::proFeatureScroll),
                                        L10n::t(Key::proFeatureScrollDesc),
                                        VStack(HAlign::leading, 6, std::move(scroll)))};
    // The mouse-buttons card follows the scroll card and is simply absent when none was given.
    if (content_.mouseButtonsCard) cards.push_back(*content_.mouseButtonsCard);
    return ToolPaneScaffold(L10n::t(Key::tabPointer), std::nullopt, std::move(cards));
  }

 private:
  View scrollRow(std::string title, ScrollDevice device) {
    std::vector<PickerOption<ScrollDirection>> options;
    // Each direction in allScrollDirections gives one segment, titled as the status menu titles
    // it, so the menu and the pane read alike.
    for (const ScrollDirection direction : allScrollDirections)
      options.push_back({direction, MenuBuilder::scrollTitle(direction)});
    // The bindings hold their own copy of the shared controller pointer, so they stay valid
    // however long the picker keeps them.
    const auto pro = content_.pro;
    return HStack(VAlign::center,
                  {
                      Text(title).frame({.width = pointerDeviceTitleWidth, .alignment = Alignment::leading}),
                      Picker<ScrollDirection>(
                          title,
                          Binding<ScrollDirection>(
                              [pro, device] {
                                // The getter and the setter both go by device, so one picker never
                                // reads or changes the other device's direction.
                                return device == ScrollDevice::mouse ? pro->scrollMouse() : pro->scrollTrackpad();
                              },
                              [pro, device](ScrollDirection direction) { pro->setScrollDirection(direction, device); }),
                          std::move(options))
                          .pickerStyle(PickerStyle::segmented)
                          .labelsHidden()
                          .accessibilityIdentifier(device == ScrollDevice::mouse ? "scroll.mouse" : "scroll.trackpad"),
                  });
  }

  PointerPaneContent content_;
};

}  // namespace

View PointerPane(PointerPaneContent content) { return component<PointerPaneView>(std::move(content)); }

}  // namespace pommelbox
