// The accessibility check that the window sweeps run: which controls a
// screen reader would have no words for.

#include "Support/ControlWords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace control_words_tests {

using namespace platform::views;

namespace {

// A view tree to check, paired with the words its one fault message is expected to start with.
struct Case {
  const char* name;
  std::function<View()> build;
  std::string fault;  // what the one fault names; empty: none
};

// Each fault case expects exactly one message, beginning with the control's role and a space; each
// no-fault case expects none.
const Case cases[] = {
    // Faults.
    {"an icon-only button", [] { return Button(Image("xmark.circle.fill"_symbol), [] {}); }, "button "},
    {"a button of spaces", [] { return Button(" ", [] {}); }, "button "},
    {"a slider", [] { return Slider(Binding<double>::stored(0.5), 0, 1); }, "slider "},
    {"a picker without a title",
     [] {
       // An empty title leaves the picker without words even though its options have text.
       return Picker("", Binding<int>::stored(0), std::vector<PickerOption<int>>{{0, "One"}, {1, "Two"}});
     },
     "picker "},
    {"a field without a placeholder", [] { return TextField("", Binding<std::string>::stored("")); }, "textField "},
    {"an icon-only button whose symbol is hidden",
     [] { return Button(Image("trash"_symbol).accessibilityHidden(), [] {}); }, "button "},
    {"a label of spaces", [] { return Button(Image("trash"_symbol), [] {}).accessibilityLabel("  "); }, "button "},
    // No faults.
    {"a button with a title", [] { return Button("Save", [] {}); }, ""},
    {"a button with a label and symbol", [] { return Button(Label("New", "plus"_symbol), [] {}); }, ""},
    {"an icon-only button with a label",
     [] { return Button(Image("trash"_symbol), [] {}).accessibilityLabel("Remove"); }, ""},
    {"an icon-only button whose symbol is labelled",
     [] { return Button(Image("trash"_symbol).accessibilityLabel("Remove"), [] {}); }, ""},
    {"a slider with a label", [] { return Slider(Binding<double>::stored(0.5), 0, 1).accessibilityLabel("Level"); },
     ""},
    {"a picker whose title is hidden from sight",
     [] {
       // labelsHidden hides the title from sight only, so the picker keeps "Source" as its words.
       return Picker("Source", Binding<int>::stored(0), std::vector<PickerOption<int>>{{0, "One"}}).labelsHidden();
     },
     ""},
    {"a field with a placeholder", [] { return TextField("Search", Binding<std::string>::stored("")); }, ""},
    {"a toggle with a title", [] { return Toggle("On", Binding<bool>::stored(true)); }, ""},
    {"a hidden icon-only button", [] { return Button(Image("trash"_symbol), [] {}).hidden(); }, ""},
    {"an icon-only button hidden from accessibility",
     [] { return Button(Image("trash"_symbol), [] {}).accessibilityHidden(); }, ""},
    {"a row that takes taps, read by its texts",
     [] {
       // A row that takes taps is checked as well; its visible text gives it words while the
       // symbol is hidden from accessibility.
       return HStack({Image("pin.fill"_symbol).accessibilityHidden(), Text("Groceries")}).onTapGesture([] {});
     },
     ""},
};

TEST(ControlWords, NamesEveryControlWithoutWords) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh 300 by 200 host, so one tree's faults cannot show up in the next.
    ViewHost host({300, 200}, c.build);
    const auto faults = layout_checks::wordlessControls(host);
    if (c.fault.empty()) {
      // The streamed message, and so front(), is evaluated only when the expectation fails, which
      // is when faults is not empty.
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    // rfind at position 0 checks that the message starts with the expected words, such as "button
    // ".
    EXPECT_EQ(faults.front().rfind(c.fault, 0), 0u) << faults.front();
  }
}

}  // namespace

}  // namespace control_words_tests
