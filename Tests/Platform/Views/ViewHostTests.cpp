/*
 * Exercises ViewHost, which builds a view tree from a closure, lays it out at a fixed size and
 * drives it the way a user would. Queries made with By find nodes, and calls such as tap, flip,
 * choose, pressKey and click act on those nodes and return whether anything answered. Controls
 * read and write state owned by the test through Binding getter and setter pairs, so each test
 * changes that state, then calls rebuild or lets a query pick up a pending rebuild, and checks the
 * new nodes. Components made with component<T> hold state that the host keeps across rebuilds,
 * matched by place or by ForEach identity. The last tests compare the incrementally redrawn
 * display with a full render, and check when owners kept by a tree are released.
 */
#include "Platform/Views/ViewHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/Views.h"

using namespace platform::views;

namespace {

// A model with a controller-like write path: every write is recorded.
struct Settings {
  bool enabled = false;
  std::string language = "en";
  double volume = 0.5;
  int retries = 2;
  std::string name;
  // Counts runs of the Save button's action, so a disabled tap can be told apart from one that
  // ran.
  int saves = 0;
  // Counts runs of the text field's submit action.
  int submits = 0;
  // Only the toggle's setter appends here, so the list shows how many times, and in what order,
  // the switch's binding was written.
  std::vector<std::string> writes;
};

// Builds the whole form from the current Settings on every call, and the host calls it again on
// each rebuild. Values read directly rather than through a binding, such as the Save button's
// disabled flag, therefore stay as they were at the last build until the next one.
View form(Settings& s) {
  return VStack(
      HAlign::leading, 10,
      {
          Toggle("Enabled", Binding<bool>([&s] { return s.enabled; },
                                          [&s](bool v) {
                                            // Recording before storing lets the test check that
                                            // one flip calls this setter exactly once.
                                            s.writes.push_back("enabled");
                                            s.enabled = v;
                                          }))
              .toggleStyle(ToggleStyle::switchStyle),
          Picker("Language", Binding<std::string>([&s] { return s.language; }, [&s](std::string v) { s.language = v; }),
                 {{"ko", "한국어"}, {"en", "English"}}),
          Slider(Binding<double>([&s] { return s.volume; }, [&s](double v) { s.volume = v; }), 0, 1, 0.25)
              .accessibilityIdentifier("volume"),
          Stepper("Retries", Binding<int>([&s] { return s.retries; }, [&s](int v) { s.retries = v; }), 0, 3),
          TextField("Name", Binding<std::string>([&s] { return s.name; }, [&s](std::string v) { s.name = v; }),
                    [&s] { ++s.submits; }),
          Button("Save", [&s] { ++s.saves; }).disabled(!s.enabled),
      });
}

}  // namespace

TEST(ViewHost, DrivesASmallForm) {
  Settings s;
  // The host keeps the closure and calls it on every build, and s outlives the host because locals
  // are destroyed in reverse order of declaration.
  ViewHost host({400, 300}, [&s] { return form(s); });

  // A disabled button ignores taps.
  EXPECT_FALSE(host.find(By::text("Save").withRole(Role::button))->isEnabled);
  // tap returns false on a disabled target and does not run its action, so saves stays 0.
  EXPECT_FALSE(host.tap(By::text("Save")));
  EXPECT_EQ(s.saves, 0);

  // Flipping the switch calls its binding; the rebuilt form enables the button.
  EXPECT_TRUE(host.flip(By::text("Enabled")));
  // flip wrote true through the toggle's binding rather than only changing the node.
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.writes, std::vector<std::string>{"enabled"});
  EXPECT_EQ(host.find(By::role(Role::toggle))->isOn, true);
  // The button was built disabled from s.enabled, so it answers now only because the flip led to a
  // rebuild that read the new value.
  EXPECT_TRUE(host.tap(By::text("Save")));
  EXPECT_EQ(s.saves, 1);

  // The picker's choice reaches the model; an unknown option does nothing.
  EXPECT_EQ(host.find(By::text("Language"))->selection, "English");
  // choose matches the option's display text and writes the option's stored tag through the
  // binding, which is why the model holds the short tag afterwards.
  EXPECT_TRUE(host.choose(By::text("Language"), "한국어"));
  EXPECT_EQ(s.language, "ko");
  // A display text that is not in the option list makes choose return false and leaves the binding
  // untouched.
  EXPECT_FALSE(host.choose(By::text("Language"), "Deutsch"));
  EXPECT_EQ(s.language, "ko");
  // options lists the display texts in the order the picker declared them.
  EXPECT_EQ(host.find(By::role(Role::picker))->options, (std::vector<std::string>{"한국어", "English"}));

  // Sliders clamp and snap to their step; steppers stop at their bounds.
  EXPECT_TRUE(host.slide(By::identifier("volume"), 0.6));
  // With range 0 to 1 and step 0.25, the value 0.6 snaps to the nearest step: it is 0.1 from 0.5
  // and 0.15 from 0.75, so 0.5 is written.
  EXPECT_DOUBLE_EQ(s.volume, 0.5);
  EXPECT_TRUE(host.slide(By::identifier("volume"), 7));
  // 7 lies above the maximum and is clamped to 1, and slide still reports true because the slider
  // took the input.
  EXPECT_DOUBLE_EQ(s.volume, 1);
  EXPECT_TRUE(host.increment(By::text("Retries")));
  EXPECT_TRUE(host.increment(By::text("Retries")));
  // Starting from 2, the first increment reaches the upper bound 3, and the second leaves it at 3
  // yet still returns true.
  EXPECT_EQ(s.retries, 3);
  EXPECT_TRUE(host.decrement(By::text("Retries")));
  EXPECT_EQ(s.retries, 2);

  // Typing appends; submitting calls the field's action.
  EXPECT_TRUE(host.typeText(By::role(Role::textField), "Pom"));
  EXPECT_TRUE(host.typeText(By::role(Role::textField), "mel"));
  // typeText appends to the bound string rather than replacing it, so the two pieces join in the
  // order typed.
  EXPECT_EQ(s.name, "Pommel");
  EXPECT_EQ(host.find(By::role(Role::textField))->textValue, "Pommel");
  // submit runs the action passed as the text field's third argument and leaves the text alone.
  EXPECT_TRUE(host.submit(By::role(Role::textField)));
  EXPECT_EQ(s.submits, 1);

  // What is shown, in order.
  const auto texts = host.texts();
  // texts() lists the shown text in tree order, so the first control's label comes first, and the
  // field's typed value is among the entries too.
  EXPECT_EQ(texts.front(), "Enabled");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Pommel"), texts.end());
}

TEST(ViewHost, PickerOverAnOptionalShowsNoSelectionUntilChosen) {
  std::optional<std::string> source;
  ViewHost host({400, 100}, [&source] {
    return Picker("Source",
                  Binding<std::optional<std::string>>([&source] { return source; },
                                                      [&source](std::optional<std::string> v) { source = v; }),
                  {{"com.apple.keylayout.ABC", "ABC"}, {"net.pommelfield.ime", "Pommel"}})
        .labelsHidden();
  });
  // With an empty optional the picker has no selection, so the node's optional selection is
  // disengaged.
  EXPECT_FALSE(host.find(By::text("Source"))->selection);
  // A stored value that matches no option's tag also shows no selection, rather than the first
  // option or a stale one.
  source = "gone.source";
  host.rebuild();
  EXPECT_FALSE(host.find(By::text("Source"))->selection);
  // Choosing by display text writes the matching tag into the optional through the binding.
  EXPECT_TRUE(host.choose(By::text("Source"), "Pommel"));
  EXPECT_EQ(source, "net.pommelfield.ime");
  EXPECT_EQ(host.find(By::text("Source"))->selection, "Pommel");
}

TEST(ViewHost, QueriesThatMatchNothingDoNothing) {
  Settings s;
  ViewHost host({400, 300}, [&s] { return form(s); });
  EXPECT_FALSE(host.find(By::text("Nope")));
  EXPECT_FALSE(host.tap(By::text("Nope")));
  EXPECT_FALSE(host.flip(By::text("Save")));  // not a toggle
  // Tapping the toggle's label is not a flip either, so neither failed query changes s.enabled.
  EXPECT_FALSE(host.tap(By::text("Enabled")));
  EXPECT_FALSE(s.enabled);
}

TEST(ViewHost, DisabledParentsDisableTheirControls) {
  bool on = false;
  ViewHost host({300, 100}, [&on] {
    return VStack({Toggle("Inner", Binding<bool>([&on] { return on; }, [&on](bool v) { on = v; })).disabled(false)})
        .disabled(true);
  });
  // The toggle's own disabled(false) does not override disabled(true) on its parent stack, so flip
  // fails and the binding is never written.
  EXPECT_FALSE(host.flip(By::text("Inner")));
  EXPECT_FALSE(on);
}

TEST(ViewHost, HiddenNodesAreNotFoundOrUsable) {
  int taps = 0;
  ViewHost host({300, 100}, [&taps] { return Button("Ghost", [&taps] { ++taps; }).hidden(); });
  EXPECT_FALSE(host.find(By::text("Ghost")));
  // With true as its second argument, find also returns hidden nodes, but tap does not reach them,
  // so the action never runs.
  EXPECT_TRUE(host.find(By::text("Ghost"), true));
  EXPECT_FALSE(host.tap(By::text("Ghost")));
  EXPECT_EQ(taps, 0);
}

TEST(ViewHost, IdentifierOnAWrapperReachesTheControlInside) {
  bool on = false;
  ViewHost host({300, 100}, [&on] {
    return Toggle("", Binding<bool>([&on] { return on; }, [&on](bool v) { on = v; }))
        .labelsHidden()
        .padding(8)
        .accessibilityIdentifier("switch")
        .help("Turns it on");
  });
  // The identifier and help text are set on wrappers around the padded toggle, yet the query
  // resolves to one node that carries both, and setOn reaches the toggle inside.
  EXPECT_EQ(host.find(By::identifier("switch"))->help, "Turns it on");
  EXPECT_TRUE(host.setOn(By::identifier("switch"), true));
  EXPECT_TRUE(on);
}

namespace {

// View state that must survive rebuilds.
class Counter final : public Component {
 public:
  // Increments *made on every construction, so tests can count how many Counters the host created.
  // made must outlive the host.
  explicit Counter(std::string name, int* made) : name_(std::move(name)) { ++*made; }
  View body() override {
    // Each instance's button title includes name_, so the test can find it by its own "Add" text.
    return HStack({Text(name_ + ": " + std::to_string(count_)), Button("Add " + name_, [this] {
                     ++count_;
                     // count_ lives in the component and not in a binding, so invalidate is what
                     // tells the host to rebuild and show the new count.
                     invalidate();
                   })});
  }

 private:
  std::string name_;
  // Starts at 0 for every new instance, which is how a test tells a reused Counter from a fresh
  // one.
  int count_ = 0;
};

}  // namespace

TEST(ViewHost, ComponentsKeepStateAcrossRebuildsByPlace) {
  int made = 0;
  bool showSecond = true;
  ViewHost host({400, 200}, [&] {
    return VStack({component<Counter>(std::string("a"), &made),
                   showSecond ? component<Counter>(std::string("b"), &made) : EmptyView()});
  });
  EXPECT_TRUE(host.tap(By::text("Add a")));
  EXPECT_TRUE(host.tap(By::text("Add a")));
  EXPECT_TRUE(host.find(By::text("a: 2")));
  // A rebuild calls the closure again, yet the count stays at 2 and made stays 2: the host matched
  // both Counters by their place in the stack and kept the existing instances.
  host.rebuild();
  EXPECT_TRUE(host.find(By::text("a: 2")));
  EXPECT_EQ(made, 2);

  // A component that leaves the tree loses its state; coming back it starts afresh.
  EXPECT_TRUE(host.tap(By::text("Add b")));
  // With showSecond false, the second slot holds an EmptyView, so Counter b leaves the tree and
  // its state goes with it.
  showSecond = false;
  host.rebuild();
  EXPECT_FALSE(host.find(By::text("b: 1")));
  showSecond = true;
  host.rebuild();
  // Back in its slot, b is a new instance with count 0, which is why made rises to 3.
  EXPECT_TRUE(host.find(By::text("b: 0")));
  EXPECT_EQ(made, 3);
}

TEST(ViewHost, ComponentsInListsFollowTheirIdentity) {
  int made = 0;
  std::vector<std::string> rows = {"x", "y"};
  ViewHost host({400, 200}, [&] {
    // The key function returns the row's string, so each Counter is matched by its name rather
    // than by its position in the list.
    return VStack({ForEach(
        rows, [](const std::string& r) { return r; },
        [&made](const std::string& r) { return component<Counter>(r, &made); })});
  });
  EXPECT_TRUE(host.tap(By::text("Add y")));
  // Swapping the order moves each instance with its identity: y keeps its count of 1, x keeps 0,
  // and no third Counter is constructed.
  rows = {"y", "x"};
  host.rebuild();
  EXPECT_TRUE(host.find(By::text("y: 1")));
  EXPECT_TRUE(host.find(By::text("x: 0")));
  EXPECT_EQ(made, 2);
}

TEST(ViewHost, InvalidateAsksForARebuild) {
  int made = 0;
  int announced = 0;
  ViewHost host({300, 100}, [&] { return component<Counter>(std::string("c"), &made); });
  // The callback runs whenever something marks the tree as needing a rebuild, such as a
  // component's invalidate or an observed model.
  host.setOnInvalidate([&announced] { ++announced; });
  EXPECT_TRUE(host.find(By::text("c: 0")));
  const int before = host.rebuildCount();
  // Right after a find the tree is current, so nothing is pending.
  EXPECT_FALSE(host.needsRebuild());
  EXPECT_TRUE(host.tap(By::text("Add c")));
  // invalidate called inside the tap's action fired the callback once, and the find that follows
  // picks up the pending rebuild, which is why rebuildCount rises.
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(host.find(By::text("c: 1")));
  EXPECT_GT(host.rebuildCount(), before);
}

namespace {

class ConfirmSection final : public Component {
 public:
  // deleted_ is not owned: the test's counter must outlive the component.
  explicit ConfirmSection(int* deleted) : deleted_(deleted) {}
  View body() override {
    return VStack({Button("Delete…",
                          [this] {
                            // Setting the flag and invalidating shows the alert on the next build,
                            // because the alert reads this member through bind.
                            confirming_ = true;
                            invalidate();
                          }),
                   Text("Rules: 3")})
        .alert(bind(confirming_), Alert{"Delete the rule?",
                                        "It cannot be undone.",
                                        {{"Cancel", {}, ButtonRole::cancel},
                                         {"Delete", [this] { ++*deleted_; }, ButtonRole::destructive}}});
  }

 private:
  int* deleted_;
  // bind(confirming_) ties the alert to this member, and the test expects the alert gone after
  // either button is answered.
  bool confirming_ = false;
};

}  // namespace

// The Cancel button has an empty action and the cancel role; Delete has the destructive role and
// counts deletions.
TEST(ViewHost, AlertsCoverTheirParentUntilAnswered) {
  int deleted = 0;
  ViewHost host({400, 300}, [&deleted] { return component<ConfirmSection>(&deleted); });
  EXPECT_FALSE(host.find(By::role(Role::alert)));
  EXPECT_TRUE(host.tap(By::text("Delete…")));
  const auto alert = host.find(By::role(Role::alert));
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->text, "Delete the rule?");
  // The parent takes no input while the alert is up.
  EXPECT_FALSE(host.tap(By::text("Delete…")));
  // withRole(button) limits the text match to a button, so the query reaches the alert's Delete
  // button and not its other text.
  EXPECT_TRUE(host.tap(By::text("Delete").withRole(Role::button)));
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(host.find(By::role(Role::alert)));
  // Cancel dismisses without acting.
  EXPECT_TRUE(host.tap(By::text("Delete…")));
  // Cancel, with no action, closes the alert and leaves deleted at 1.
  EXPECT_TRUE(host.tap(By::text("Cancel")));
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(host.find(By::role(Role::alert)));
}

TEST(ViewHost, SheetsShowTheirContentOverTheParent) {
  bool shown = true;
  int done = 0;
  ViewHost host({500, 400}, [&] {
    // The sheet follows this binding, so it shows on the first build because shown starts true.
    return Text("Pane").sheet(Binding<bool>([&shown] { return shown; }, [&shown](bool v) { shown = v; }),
                              VStack({Text("Add rule"), Button("Done",
                                                               [&] {
                                                                 ++done;
                                                                 // Done clears the same variable the binding reads,
                                                                 // so after the rebuild the sheet is no longer in the
                                                                 // tree.
                                                                 shown = false;
                                                               })})
                                  .padding(20));
  });
  const auto sheet = host.find(By::role(Role::sheet));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->frame.y, 0);  // hangs from the top of the window
  // inModal marks nodes that belong to a sheet's content rather than to the window beneath it.
  EXPECT_TRUE(host.find(By::text("Add rule"))->inModal);
  EXPECT_TRUE(host.tap(By::text("Done")));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(host.find(By::role(Role::sheet)));
}

TEST(ViewHost, ContextMenuItemsRunTheirActions) {
  std::string chosen;
  ViewHost host({300, 100}, [&chosen] {
    return Text("Memo").contextMenu(
        {Button("Pin", [&chosen] { chosen = "pin"; }), Button("Delete", [&chosen] { chosen = "delete"; })});
  });
  // contextMenu lists the item titles in the order the buttons were given.
  EXPECT_EQ(host.find(By::text("Memo"))->contextMenu, (std::vector<std::string>{"Pin", "Delete"}));
  EXPECT_TRUE(host.chooseContextMenuItem(By::text("Memo"), "Delete"));
  EXPECT_EQ(chosen, "delete");
  // A title that is not in the menu returns false and runs nothing, so chosen keeps the earlier
  // value.
  EXPECT_FALSE(host.chooseContextMenuItem(By::text("Memo"), "Rename"));
}

TEST(ViewHost, EnvironmentFlowsDown) {
  ViewHost host(
      {300, 100},
      [] {
        // The caption's font is set inside and wins over the headline font set on the stack, while
        // Inherits sets none and takes the stack's.
        return VStack({Text("Caption").font(TextStyle::caption), Text("Inherits")})
            .foreground(Color::secondaryLabel)
            .font(TextStyle::headline)
            .tint(Color::orange);
      },
      ColorScheme::dark);
  const auto caption = host.find(By::text("Caption"));
  const auto inherits = host.find(By::text("Inherits"));
  // The expected sizes are 10 for caption and 13 for headline, with headline also bold.
  EXPECT_EQ(caption->font->size, 10);
  EXPECT_EQ(inherits->font->size, 13);
  EXPECT_EQ(inherits->font->weight, FontWeight::bold);
  // The node stores the colour already resolved for the host's dark scheme, so the test resolves
  // the semantic colour the same way to compare.
  EXPECT_EQ(*inherits->foreground, Color::secondaryLabel.resolve(ColorScheme::dark, {}));
}

TEST(ViewHost, WeightAndDesignModifiersChangeFontsSetInside) {
  ViewHost host({400, 200}, [] {
    // bold() changes the weight of the caption font set on the same Text but keeps its size of 10.
    // The outer semibold reaches a title set inside, while a weight set on the Text itself, as
    // regular is on the last one, is not overridden by the stack.
    return VStack({Text("Bold caption").font(TextStyle::caption).bold(),
                   Text("Mono footnote").font(TextStyle::footnote).monospaced(),
                   VStack({Text("Semibold title").font(TextStyle::title),
                           Text("Regular again").fontWeight(FontWeight::regular).font(TextStyle::callout)})
                       .fontWeight(FontWeight::semibold)});
  });
  // Each row holds the expected size, weight and design for one text, and the loop below checks
  // them under SCOPED_TRACE so a failure names the row.
  const struct {
    const char* text;
    double size;
    FontWeight weight;
    FontDesign design;
  } expected[] = {{"Bold caption", 10, FontWeight::bold, FontDesign::normal},
                  {"Mono footnote", 10, FontWeight::regular, FontDesign::monospaced},
                  {"Semibold title", 22, FontWeight::semibold, FontDesign::normal},
                  {"Regular again", 12, FontWeight::regular, FontDesign::normal}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.text);
    const auto node = host.find(By::text(e.text));
    ASSERT_TRUE(node && node->font);
    EXPECT_EQ(node->font->size, e.size);
    EXPECT_EQ(node->font->weight, e.weight);
    EXPECT_EQ(node->font->design, e.design);
  }
}

TEST(ViewHost, MonospacedDigitsLineFiguresUp) {
  ViewHost host({400, 200}, [] {
    return VStack(HAlign::leading, 4,
                  {Text("1111 %").font(TextStyle::callout), Text("8888 %").font(TextStyle::callout)})
        .monospacedDigit();
  });
  const auto ones = host.find(By::text("1111 %"));
  const auto eights = host.find(By::text("8888 %"));
  ASSERT_TRUE(ones && eights);
  EXPECT_TRUE(ones->font->monospacedDigits);
  EXPECT_EQ(ones->font->size, 12);
  // With monospaced digits every digit takes the same width, so four ones measure exactly as wide
  // as four eights in the same font.
  EXPECT_DOUBLE_EQ(ones->frame.width, eights->frame.width);
}

namespace {

class Battery final : public platform::ObservableObject {
 public:
  // Starts at 80, and each assignment of a different value notifies whatever observes the Battery.
  platform::Published<int> level{this, 80};
};

class BatteryCard final : public Component {
 public:
  // observe registers this component with the model, so a change to level marks the tree for
  // rebuilding. battery_ keeps the model alive as long as the component.
  explicit BatteryCard(std::shared_ptr<Battery> battery) : battery_(std::move(battery)) { observe(*battery_); }
  View body() override { return Text(std::to_string(battery_->level.get()) + "%"); }

 private:
  std::shared_ptr<Battery> battery_;
};

}  // namespace

TEST(ViewHost, ObservedModelsMarkTheTreeForRebuilding) {
  auto battery = std::make_shared<Battery>();
  int announced = 0;
  ViewHost host({200, 100}, [&battery] { return Text("Level " + std::to_string(battery->level.get())); });
  // The host observes the model directly because the closure reads level without any component in
  // between.
  host.observe(*battery);
  host.setOnInvalidate([&announced] { ++announced; });
  EXPECT_TRUE(host.find(By::text("Level 80")));
  // Assigning a new value notifies observers once: needsRebuild turns true and the invalidate
  // callback runs.
  battery->level = 79;
  EXPECT_TRUE(host.needsRebuild());
  EXPECT_EQ(announced, 1);
  // find performs the pending rebuild, so the new level shows without an explicit rebuild call.
  EXPECT_TRUE(host.find(By::text("Level 79")));
  battery->level = 79;  // no change, no rebuild
  // Assigning the value already held sends no notice, so the tree stays clean after the last find.
  EXPECT_FALSE(host.needsRebuild());
}

TEST(ViewHost, ComponentsObserveTheirModels) {
  auto battery = std::make_shared<Battery>();
  ViewHost host({200, 100}, [&battery] { return component<BatteryCard>(battery); });
  EXPECT_TRUE(host.find(By::text("80%")));
  battery->level = 42;
  EXPECT_TRUE(host.needsRebuild());
  // The component's own observe call is enough: the host needed no observe of its own here.
  EXPECT_TRUE(host.find(By::text("42%")));
}

TEST(ViewHost, AppearAndDisappearRunOncePerStayOnScreen) {
  bool showDiagnostics = true;
  std::vector<std::string> calls;
  ViewHost host({300, 100}, [&] {
    return VStack(
        {showDiagnostics
             ? Text("Diagnostics").onAppear([&calls] { calls.push_back("recording on"); }).onDisappear([&calls] {
                 calls.push_back("recording off");
               })
             : Text("General")});
  });
  EXPECT_TRUE(host.find(By::text("Diagnostics")));
  host.rebuild();
  // onAppear ran once, when the text first came into the tree, and the rebuild that kept it did
  // not run it again.
  EXPECT_EQ(calls, std::vector<std::string>{"recording on"});
  showDiagnostics = false;
  // Swapping the text for General runs onDisappear, and bringing it back runs onAppear again,
  // giving the three calls checked below.
  host.rebuild();
  showDiagnostics = true;
  host.rebuild();
  EXPECT_EQ(calls, (std::vector<std::string>{"recording on", "recording off", "recording on"}));
}

TEST(ViewHost, TapGesturesActWithoutAButtonLook) {
  int chosen = -1;
  // Each tile is a Text padded by 8 with a tap gesture. The host exposes it as a button node,
  // whose height the test compares with the label's plus 16, that is 8 above and 8 below.
  ViewHost host({300, 100}, [&chosen] {
    return HStack({Text("Left ⌘").padding(8).onTapGesture([&chosen] { chosen = 0; }),
                   Text("Right ⌘").padding(8).onTapGesture([&chosen] { chosen = 1; })});
  });
  EXPECT_TRUE(host.tap(By::text("Right ⌘")));
  EXPECT_EQ(chosen, 1);
  // The tile is exactly its padded label: no bezel added.
  EXPECT_EQ(host.find(By::role(Role::button))->frame.height,
            host.find(By::text("Left ⌘").withRole(Role::text))->frame.height + 16);
}

TEST(ViewHost, SingleAndDoubleTapsReachTheirOwnActions) {
  std::vector<std::string> calls;
  ViewHost host({300, 100}, [&calls] {
    // The double-tap gesture is attached first and the single tap outside it; tap reaches only the
    // single action and doubleTap only the double one, giving select then open.
    return Text("report.pdf").onTapGesture(2, [&calls] { calls.push_back("open"); }).onTapGesture([&calls] {
      calls.push_back("select");
    });
  });
  EXPECT_TRUE(host.tap(By::text("report.pdf")));
  EXPECT_TRUE(host.doubleTap(By::text("report.pdf")));
  EXPECT_EQ(calls, (std::vector<std::string>{"select", "open"}));
}

TEST(ViewHost, ScrollViewScrollsTheLeastToShowTheChosenRow) {
  std::optional<std::string> selection;
  ViewHost host({200, 100}, [&selection] {
    // Row values double as ForEach identities, so the string selection "7" names row 7.
    std::vector<int> rows(20);
    for (int i = 0; i < 20; ++i) rows[static_cast<std::size_t>(i)] = i;
    // Spacing 0 stacks the 20-point rows back to back, so row i spans 20·i to 20·i + 20 in the
    // content, inside a 100-point-high view.
    return ScrollView(VStack(HAlign::center, 0,
                             {ForEach(
                                 rows, [](int i) { return i; },
                                 [](int i) {
                                   return Text("Row " + std::to_string(i))
                                       .frame(100, 20)
                                       .accessibilityIdentifier("row" + std::to_string(i));
                                 })}))
        .scrolledTo(selection)
        .accessibilityIdentifier("list");
  });
  // The list's frame is the visible window of the scroll view that the row frames are measured
  // against.
  const Rect list = host.find(By::identifier("list"))->frame;
  auto row = [&host](int i) { return host.find(By::identifier("row" + std::to_string(i)))->frame; };
  EXPECT_EQ(row(0).y, list.y);
  selection = "7";  // rows 0-4 show; row 7 comes in at the bottom edge
  host.rebuild();
  // Row 7 spans 140 to 160 in the content. Putting its bottom at the bottom of the 100-point view
  // means an offset of 60, so rows 3 to 7 are visible.
  EXPECT_EQ(row(7).maxY(), list.maxY());
  selection = "5";  // already in view: nothing moves
  host.rebuild();
  // Row 5 spans 100 to 120, inside the visible 60 to 160, so the offset stays 60 and row 7 keeps
  // its place.
  EXPECT_EQ(row(7).maxY(), list.maxY());
  selection = "2";  // back up: row 2 at the top edge
  host.rebuild();
  // Row 2 spans 40 to 60, above the visible part, so the view scrolls back only as far as 40,
  // putting row 2 at the top edge.
  EXPECT_EQ(row(2).y, list.y);
  selection = "19";
  host.rebuild();
  // Row 19 ends at 400, so the offset becomes 300, the largest the 400-point content allows in a
  // 100-point view.
  EXPECT_EQ(row(19).maxY(), list.maxY());
}

TEST(ViewHost, AScrollViewMovesOnlyForANewTargetSoTheWheelHolds) {
  // Twenty rows of 20 points in a view of 100; row i has identity i + shift,
  // as when rows come in above a selection that stays.
  std::string target = "0";
  std::optional<std::string> trigger;
  // Added to every row's identity, so targets can name a different row without the rows themselves
  // moving.
  int shift = 0;
  ViewHost host({200, 100}, [&] {
    std::vector<View> rows;
    for (int i = 0; i < 20; ++i)
      rows.push_back(Text("Row " + std::to_string(i))
                         .frame(100, 20)
                         .accessibilityIdentifier("row" + std::to_string(i))
                         .id(i + shift));
    // Spacing 0 again: twenty rows of 20 points in a 100-point view, so a wheel scroll of 200
    // points moves ten rows.
    const View list = ScrollView(VStack(HAlign::center, 0, std::move(rows)));
    // Without a trigger the host scrolls whenever the target changes. With a trigger, only a
    // change of the trigger scrolls, and the target just names where to go.
    return (trigger ? list.scrolledTo(target, *trigger) : list.scrolledTo(target)).accessibilityIdentifier("list");
  });
  // Every step compares a row's top with this y, the top of the visible list.
  const double top = host.find(By::identifier("list"))->frame.y;
  auto atTop = [&host](int i) {
    const auto row = host.find(By::identifier("row" + std::to_string(i)));
    // A row that find cannot return yields -1, which never equals the list's top, so the check
    // fails rather than crashes.
    return row ? row->frame.y : -1.0;
  };
  const struct {
    const char* step;
    std::function<void()> change;
    int rowAtTop;
  } steps[] = {
      {"first shown", [] {}, 0},
      {"the wheel", [&] { EXPECT_TRUE(host.scroll(By::identifier("list"), 200)); }, 10},
      {"a redraw for something else", [&] { host.rebuild(); }, 10},
      {"a new target", [&] { target = "1"; }, 1},
      {"the wheel again", [&] { EXPECT_TRUE(host.scroll(By::identifier("list"), 200)); }, 11},
      {"the same target again", [&] { target = "1"; }, 11},
      // Brought in by a trigger (a selection), and only by its changes.
      {"a trigger", [&] { trigger = "3"; }, 1},
      {"the wheel with a trigger", [&] { EXPECT_TRUE(host.scroll(By::identifier("list"), 200)); }, 11},
      {"rows moved under the trigger",
       [&] {
         // With shift 1, row i has identity i + 1, so target 2 still names row 1. The trigger is
         // unchanged, so nothing moves from row 11.
         shift = 1;
         target = "2";
       },
       11},
      {"a new trigger",
       [&] {
         // The new trigger scrolls to target 5, which with shift 1 is row 4. It lies above the
         // visible part, so it comes to the top edge.
         trigger = "4";
         target = "5";
       },
       4},
  };
  // Each step applies its change, rebuilds, then checks which row sits at the top. The steps run
  // in order and rely on the scroll position left by the previous step.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.change();
    host.rebuild();
    EXPECT_EQ(atTop(s.rowAtTop), top);
  }
}

TEST(ViewHost, DisclosureGroupsOpenAndCloseAndTheHostKeepsWhichAreOpen) {
  int builds = 0;
  ViewHost host({400, 300}, [&builds] {
    return VStack(HAlign::leading, 8,
                  {DisclosureGroup("Preview", Text("report body").onAppear([&builds] { ++builds; })), Text("after")});
  });
  // Collapsed when first built: the content is not in the tree at all.
  EXPECT_EQ(host.find(By::role(Role::disclosureGroup))->isOn, false);
  EXPECT_FALSE(host.find(By::text("report body")));
  // Measured while collapsed, so the expanded height can be compared with it.
  const double collapsedHeight = host.idealSize().height;

  // expand finds the group by its title text; with no binding, the host itself records that the
  // group is open.
  EXPECT_TRUE(host.expand(By::text("Preview")));
  EXPECT_EQ(host.find(By::role(Role::disclosureGroup))->isOn, true);
  EXPECT_TRUE(host.find(By::text("report body")));
  // The content's onAppear ran once: expanding built it, and it was absent before.
  EXPECT_EQ(builds, 1);
  EXPECT_GT(host.idealSize().height, collapsedHeight);
  // The host remembers it across rebuilds.
  host.rebuild();
  // The host kept the open state through a rebuild even though the group has no binding.
  EXPECT_TRUE(host.find(By::text("report body")));

  EXPECT_TRUE(host.collapse(By::text("Preview")));
  EXPECT_FALSE(host.find(By::text("report body")));
  // expand on a node that is not a disclosure group returns false.
  EXPECT_FALSE(host.expand(By::text("after")));

  // With a binding, the binding decides and is written.
  bool open = true;
  ViewHost bound({400, 300}, [&open] {
    return DisclosureGroup("Details", Binding<bool>([&open] { return open; }, [&open](bool v) { open = v; }),
                           Text("inside"));
  });
  EXPECT_TRUE(bound.find(By::text("inside")));
  // collapse writes false through the binding, and the content leaves the tree because the group
  // reads its state from the binding.
  EXPECT_TRUE(bound.collapse(By::role(Role::disclosureGroup)));
  EXPECT_FALSE(open);
  EXPECT_FALSE(bound.find(By::text("inside")));
  // Content given as a function is built only while the group is open.
  int made = 0;
  ViewHost lazy({400, 300}, [&made] {
    // Content passed as a std::function is called only while the group is open, so a collapsed
    // group never pays for building it.
    return DisclosureGroup("Report", std::function<View()>([&made] {
                             ++made;
                             return Text("long report");
                           }));
  });
  lazy.rebuild();
  // Collapsed after two builds, the function has never run.
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(lazy.expand(By::text("Report")));
  EXPECT_TRUE(lazy.find(By::text("long report")));
  // The test requires only that the function ran at least once after opening, not an exact count.
  EXPECT_GT(made, 0);
  // A disabled group does not open.
  ViewHost disabled({400, 300}, [] { return DisclosureGroup("Off", Text("never")).disabled(true); });
  // expand on a disabled group returns false and the content stays out of the tree.
  EXPECT_FALSE(disabled.expand(By::text("Off")));
}

TEST(ViewHost, IdealSizeIsWhatTheRootAsksForUnlimited) {
  // The frame asks for 300 points of width, so idealSize and contentSize both report 300 though
  // the host is 800 wide.
  ViewHost host({800, 600}, [] { return Text("Fixed").padding(10).frame({.width = 300}); });
  EXPECT_EQ(host.idealSize().width, 300);
  EXPECT_EQ(host.contentSize().width, 300);
}

namespace {

// A window with Cancel and OK under the shortcuts, and a sheet with its own.
struct Dialog {
  // Shows the sheet when true; it is read as a plain bool on each build.
  bool sheet = false;
  // Read when the window is built, so a change takes effect only after a rebuild.
  bool okEnabled = true;
  // Names of the buttons whose actions ran, in the order they ran.
  std::vector<std::string> pressed;

  View body() {
    // record turns a name into an action that appends it to pressed. The name is copied into the
    // inner closure, so each button keeps its own.
    auto record = [this](std::string what) { return [this, what] { pressed.push_back(what); }; };
    View window = VStack({
        Button("Cancel", record("cancel")).keyboardShortcut(KeyboardShortcut::cancelAction),
        Button("OK", record("ok")).keyboardShortcut(KeyboardShortcut::defaultAction).disabled(!okEnabled),
    });
    // The sheet's own default and cancel buttons take the same keyboard shortcuts as the window's.
    return window.sheet(sheet, VStack({
                                   Button("Close", record("close")).keyboardShortcut(KeyboardShortcut::cancelAction),
                                   Button("Add", record("add")).keyboardShortcut(KeyboardShortcut::defaultAction),
                               }));
  }
};

}  // namespace

TEST(ViewHost, ReturnAndEscapePressTheFrontDefaultAndCancelButtons) {
  Dialog d;
  ViewHost host({300, 200}, [&d] { return d.body(); });
  EXPECT_EQ(host.find(By::text("OK").withRole(Role::button))->keyboardShortcut, KeyboardShortcut::defaultAction);
  // Key code 36, which the key table further down marks as Return, presses the enabled default
  // button OK, and 53 presses Cancel, the button with the cancel action.
  EXPECT_TRUE(host.pressKey(36));
  EXPECT_TRUE(host.pressKey(53));
  EXPECT_FALSE(host.pressKey(0));                                // a letter presses nothing
  EXPECT_FALSE(host.pressKey(36, platform::keys::commandFlag));  // nor Command+Return
  // Only the two plain presses ran actions, in the order they were pressed.
  EXPECT_EQ(d.pressed, (std::vector<std::string>{"ok", "cancel"}));

  d.okEnabled = false;
  host.rebuild();
  EXPECT_FALSE(host.pressKey(36));  // a disabled default button stays up

  // With a sheet up only its buttons answer.
  d.sheet = true;
  // With the sheet shown, the window's OK is still disabled but Cancel is enabled, so the presses
  // that follow show which layer answers.
  host.rebuild();
  d.pressed.clear();
  // With the sheet up, Return and Escape reach only the sheet's Add and Close, though Cancel is
  // still enabled in the window beneath.
  EXPECT_TRUE(host.pressKey(36));
  EXPECT_TRUE(host.pressKey(53));
  EXPECT_EQ(d.pressed, (std::vector<std::string>{"add", "close"}));
}

TEST(ViewHost, KeysGoToTheLocalMonitorsFirst) {
  Dialog d;
  ViewHost host({300, 200}, [&d] { return d.body(); });
  auto monitors = std::make_shared<platform::EventMonitors>();
  // Keys pressed on the host pass through these monitors before reaching the view tree.
  host.routeKeysThrough(monitors);
  std::vector<std::uint16_t> seen;
  bool swallow = true;
  // The monitor is installed for key-down events only, and it sees the event before any button
  // does.
  monitors->addLocalMonitor(platform::maskBit(platform::EventType::keyDown),
                            [&](const platform::AppEvent& e) -> std::optional<platform::AppEvent> {
                              seen.push_back(e.keyCode);
                              // Returning nullopt swallows the event, so no button receives it.
                              if (swallow) return std::nullopt;
                              return e;
                            });
  // A swallowed key still counts as handled, so pressKey reports true although no button ran.
  EXPECT_TRUE(host.pressKey(53));
  EXPECT_TRUE(d.pressed.empty());
  swallow = false;
  EXPECT_TRUE(host.pressKey(53));
  EXPECT_EQ(d.pressed, (std::vector<std::string>{"cancel"}));
  // The monitor saw both presses, the swallowed one and the one it passed on.
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{53, 53}));
}

TEST(ViewHost, FocusAndTextSelectionMarks) {
  ViewHost host({300, 200}, [] {
    return VStack({
        Button("Plain", [] {}),
        VStack({Button("Tile", [] {})}).focusable(false),
        Text("net.example.id").textSelection(true),
        Text("label"),
    });
  });
  EXPECT_TRUE(host.find(By::text("Plain").withRole(Role::button))->isFocusable);
  // focusable(false) on the surrounding stack reaches the button inside it.
  EXPECT_FALSE(host.find(By::text("Tile").withRole(Role::button))->isFocusable);
  // textSelection(true) marks only the Text it is applied to; the plain label stays unselectable.
  EXPECT_TRUE(host.find(By::text("net.example.id"))->isTextSelectable);
  EXPECT_FALSE(host.find(By::text("label"))->isTextSelectable);
}

namespace {

// Two fields, the first with a focus binding, as a form with a search row.
struct SearchForm {
  std::string query;
  std::string other;
  // Bound to the search field's focus: the test writes it to ask for focus, and the host writes it
  // when the focus moves.
  bool searchFocused = false;
  int submits = 0;
  View body() {
    return VStack({
        TextField("Search", Binding<std::string>([this] { return query; }, [this](std::string v) { query = v; }),
                  [this] { ++submits; })
            .focused(Binding<bool>([this] { return searchFocused; }, [this](bool v) { searchFocused = v; })),
        TextField("Other", Binding<std::string>([this] { return other; }, [this](std::string v) { other = v; })),
    });
  }
};

// Modifier flag constants used in the key tables below, combined with | where several are held.
constexpr std::uint64_t command = platform::keys::commandFlag;
constexpr std::uint64_t control = platform::keys::controlFlag;
constexpr std::uint64_t shift = platform::keys::shiftFlag;

}  // namespace

TEST(ViewHost, FocusFollowsItsBindingAndTheBindingFollowsTheFocus) {
  SearchForm f;
  ViewHost host({300, 200}, [&f] { return f.body(); });
  EXPECT_FALSE(host.focusedNode());

  // A rebuild that reads true gives the search field the focus.
  f.searchFocused = true;  // the program asks for the focus
  host.rebuild();
  ASSERT_TRUE(host.focusedNode());
  EXPECT_EQ(host.focusedNode()->text, "Search");
  // A focused field shows a focus ring unless that effect is turned off, as a later test does.
  EXPECT_TRUE(host.focusedNode()->showsFocusRing);

  // The user moves on: the binding learns of it, and a rebuild with it
  // still false leaves the focus where the user put it.
  ASSERT_TRUE(host.focus(By::text("Other")));
  // Moving the focus away writes false into the search field's binding.
  EXPECT_FALSE(f.searchFocused);
  host.rebuild();
  // The binding now reads false, which matches the focus already being elsewhere, so the rebuild
  // leaves the focus on Other.
  EXPECT_EQ(host.focusedNode()->text, "Other");

  // A click into the search field sets it true again.
  const auto field = host.find(By::text("Search"));
  // A click 4 points inside the field's top-left corner focuses it and writes true into its
  // binding.
  ASSERT_TRUE(host.click({field->frame.x + 4, field->frame.y + 4}));
  EXPECT_TRUE(f.searchFocused);
  EXPECT_EQ(host.focusedNode()->text, "Search");

  // False takes the focus away.
  f.searchFocused = false;
  host.rebuild();
  // Writing false and rebuilding takes the focus away entirely rather than moving it to the other
  // field.
  EXPECT_FALSE(host.focusedNode());
}

TEST(ViewHost, AFocusedControlThatGoesLosesTheFocus) {
  bool shown = true;
  bool focused = true;
  std::string text;
  ViewHost host({300, 200}, [&] {
    // A stored binding keeps its own value, so the field works without a variable in the test.
    return shown ? TextField("Field", Binding<std::string>::stored(""))
                       .focused(Binding<bool>([&] { return focused; }, [&](bool v) { focused = v; }))
                 : Text("gone");
  });
  ASSERT_TRUE(host.focusedNode());
  shown = false;
  host.rebuild();
  // Once the field leaves the tree the host drops the focus and writes false into the focus
  // binding.
  EXPECT_FALSE(host.focusedNode());
  EXPECT_FALSE(focused);
  // With no focused field, inserted text has nowhere to go and insertText returns false.
  EXPECT_FALSE(host.insertText("x"));
}

TEST(ViewHost, KeysTypeIntoTheFocusedField) {
  SearchForm f;
  ViewHost host({300, 200}, [&f] { return f.body(); });
  // With no field focused, even a key that carries characters is not used.
  EXPECT_FALSE(host.pressKey(0, 0, "a")) << "no field has the focus";
  ASSERT_TRUE(host.focus(By::text("Search")));

  // Each row gives a key code, modifier flags, the characters typed, whether pressKey should
  // report the key as used, and the query expected afterwards.
  const struct {
    std::uint16_t key;
    std::uint64_t flags;
    const char* characters;
    bool used;
    const char* query;
  } keys[] = {
      {15, 0, "r", true, "r"},        //
      {14, shift, "E", true, "rE"},   //
      {51, 0, "", true, "r"},         // Delete
      {0, control, "a", false, "r"},  // Control-A types nothing
      {9, command, "v", false, "r"},  // nor a Command shortcut the field lacks
      {125, 0, "", false, "r"},       // Down goes on to whoever wants it
      {49, 0, " ", true, "r "},       //
      {36, 0, "\r", true, "r "},      // Return submits
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    // The rows run in order against the same field, so each expected query builds on the one
    // before; the final Return keeps the query and submits once.
    EXPECT_EQ(host.pressKey(k.key, k.flags, k.characters), k.used);
    EXPECT_EQ(f.query, k.query);
  }
  EXPECT_EQ(f.submits, 1);
  EXPECT_EQ(host.find(By::text("Search"))->textValue, "r ");
}

TEST(ViewHost, UnswallowedKeysReachTheFieldWithTheirCharacters) {
  SearchForm f;
  ViewHost host({300, 200}, [&f] { return f.body(); });
  auto monitors = std::make_shared<platform::EventMonitors>();
  host.routeKeysThrough(monitors);
  monitors->addLocalMonitor(platform::maskBit(platform::EventType::keyDown),
                            [](const platform::AppEvent& e) -> std::optional<platform::AppEvent> {
                              if (e.keyCode == platform::keys::downArrow) return std::nullopt;  // the list's
                              return e;
                            });
  ASSERT_TRUE(host.focus(By::text("Search")));
  // The monitor swallows the down arrow, yet pressKey still reports it as handled.
  EXPECT_TRUE(host.pressKey(platform::keys::downArrow));
  // A key that the monitor returns reaches the focused field along with its characters.
  EXPECT_TRUE(host.pressKey(0, 0, "a"));
  EXPECT_EQ(f.query, "a");
}

TEST(ViewHost, ACompositionLivesInTheFieldUntilReturnCommitsIt) {
  SearchForm f;
  ViewHost host({300, 200}, [&f] {
    // The default button fails the test if Return ever reaches it, so the later Return check
    // proves the composition consumed that key.
    return VStack({f.body(), Button("Default", [] {
                               FAIL() << "Return went past the input method";
                             }).keyboardShortcut(KeyboardShortcut::defaultAction)});
  });
  ASSERT_TRUE(host.focus(By::text("Search")));
  ASSERT_TRUE(host.setMarkedText("하"));
  // Each setMarkedText replaces the previous composition rather than appending to it.
  ASSERT_TRUE(host.setMarkedText("한"));
  EXPECT_EQ(f.query, "한") << "the binding sees the composition as it stands";
  EXPECT_EQ(host.focusedNode()->markedText, "한");
  host.rebuild();  // a redraw does not cut it off
  EXPECT_EQ(host.focusedNode()->markedText, "한");

  // Return commits the composition: the marked text clears, the query keeps the composed text, and
  // neither the submit action nor the default button runs.
  EXPECT_TRUE(host.pressKey(36, 0, "\r"));
  EXPECT_EQ(host.focusedNode()->markedText, std::nullopt);
  EXPECT_EQ(f.query, "한");
  EXPECT_EQ(f.submits, 0);

  // A binding changed underneath drops a composition in progress.
  ASSERT_TRUE(host.setMarkedText("ㄱ"));
  // Clearing the query behind the host's back discards the composition, so the inserted a stands
  // alone instead of following the marked text.
  f.query.clear();
  EXPECT_TRUE(host.insertText("a"));
  EXPECT_EQ(f.query, "a");
}

TEST(ViewHost, AnEditorOverItsOwnTextViewKeepsItsTextAndHistory) {
  // The closure captures this shared pointer, so every build hands the host the same TextView, and
  // its text, selection and history persist.
  auto editor = std::make_shared<TextView>();
  std::vector<std::string> reports;
  // Reports the editor's full text after each change, so the last entry shows the latest state.
  editor->onTextChange = [&](const std::string& t) { reports.push_back(t); };
  ViewHost host({300, 200}, [editor] { return TextEditor(editor); });
  ASSERT_TRUE(host.focus(By::role(Role::textEditor)));
  host.pressKey(0, 0, "a");
  host.pressKey(36, 0, "\r");  // an editor breaks the line
  host.setMarkedText("ㅂ");
  host.rebuild();
  // The rebuild keeps both the text and the open composition because the same TextView comes back
  // on every build.
  EXPECT_EQ(editor->string(), "a\nㅂ");
  EXPECT_TRUE(editor->hasMarkedText());
  host.pressKey(36, 0, "\r");  // commits, and breaks no line
  EXPECT_EQ(editor->string(), "a\nㅂ");
  // Command with the characters z undoes the last change, which takes back the committed
  // composition.
  EXPECT_TRUE(host.pressKey(6, command, "z"));
  EXPECT_EQ(editor->string(), "a\n");
  // Command with Shift and the characters Z redoes it, bringing the composed character back.
  EXPECT_TRUE(host.pressKey(6, command | shift, "Z"));
  EXPECT_EQ(editor->string(), "a\nㅂ");
  // Command with the characters a selects everything, a range covering all three characters of the
  // text.
  EXPECT_TRUE(host.pressKey(0, command, "a"));
  EXPECT_EQ(editor->selectedRange(), (TextRange{0, 3}));
  // Typing by the host's text calls is the user's typing too.
  EXPECT_TRUE(host.setText(By::role(Role::textEditor), "new"));
  // setText goes through the editor like typing, so onTextChange reports the new text.
  EXPECT_EQ(reports.back(), "new");
}

TEST(ViewHost, ClicksReachWhatIsDrawnOrAContentShape) {
  std::vector<std::string> hits;
  // Builds one 200 by 20 plain-style button whose label is a Text followed by a Spacer;
  // contentShape, when asked for, makes the whole label take clicks, not just the glyphs.
  auto row = [&](const std::string& name, bool wholeRow) {
    View label = HStack({Text(name), Spacer()});
    if (wholeRow) label = label.contentShape();
    return Button(label, [&hits, name] { hits.push_back(name); }).buttonStyle(PlainButtonStyle{}).frame(200, 20);
  };
  // With spacing 0 the rows sit at y 0, 20, 40 and 60, each 20 high, and the final Spacer fills
  // the rest down to 100.
  ViewHost host({200, 100}, [&] {
    return VStack(HAlign::leading, 0,
                  {row("glyphs", false), row("whole", true),
                   ZStack({Button("under", [&hits] { hits.push_back("under"); }).frame(200, 20),
                           View(Color::black).opacity(0.1).allowsHitTesting(false)})
                       .frame(200, 20),
                   Button("framed", [&hits] { hits.push_back("framed"); })
                       .frame(200, 20)
                       .overlay(Rectangle().strokeBorder(Color::separator, 1)),
                   Spacer()});
  });
  EXPECT_FALSE(host.click({150, 10})) << "the empty end of a row without a content shape";
  // (3, 10) lands on the glyphs of the first row's text.
  EXPECT_TRUE(host.click({3, 10}));
  // (150, 30) is in the empty part of the second row, which takes the click because of its content
  // shape.
  EXPECT_TRUE(host.click({150, 30}));
  EXPECT_TRUE(host.click({100, 50})) << "through a layer that lets clicks pass";
  EXPECT_TRUE(host.click({100, 70})) << "inside an outline drawn over it";
  EXPECT_EQ(hits, (std::vector<std::string>{"glyphs", "whole", "under", "framed"}));
  // (100, 90) falls in the Spacer below the last row, where nothing takes clicks.
  EXPECT_FALSE(host.click({100, 90}));
}

TEST(ViewHost, ATextFieldOrEditorTakesAClickAnywhereInItsBox) {
  // Each control fills a box of 240 x 120 (a field: its top line); the click
  // lands where none of its text is drawn.
  const auto bare = [](std::string text) {
    auto editor = std::make_shared<TextView>();
    editor->drawsBackground = false;
    editor->setString(std::move(text));
    // With drawsBackground off the editor paints nothing of its own, so the click test cannot rely
    // on a drawn background.
    return editor;
  };
  const auto field = [](std::string text) {
    // The plain style leaves the field with no bezel, so only its text and placeholder are drawn.
    return TextField("Search", Binding<std::string>::stored(std::move(text))).textFieldStyle(TextFieldStyle::plain);
  };
  const struct {
    const char* name;
    std::function<View()> box;
    Role role;
    double x, y;  // of the box, as fractions of its size
  } cases[] = {
      {"a plain field, right of its text",
       [&] {
         // The Spacer pushes the field to the top line of the box, so 5 percent down lands on the
         // field while 95 percent across lies right of its short text.
         return VStack({field("ab"), Spacer()});
       },
       Role::textField, 0.95, 0.05},
      {"a plain field, right of its placeholder",
       [&] {
         return VStack({field(""), Spacer()});
       },
       Role::textField, 0.95, 0.05},
      {"an editor over its owner's background, empty", [&] { return TextEditor(bare("")); }, Role::textEditor, 0.5,
       0.8},
      {"below the one line of an editor that scrolls", [&] { return ScrollView(TextEditor(bare("one line"))); },
       Role::textEditor, 0.5, 0.8},
      {"on a placeholder that lets clicks through to the editor under it",
       [&] {
         // The placeholder lies over the editor but lets clicks pass, so the click on its place
         // focuses the editor underneath.
         return ZStack(Alignment::topLeading,
                       {ScrollView(TextEditor(bare(""))), Text("Write something").padding(9).allowsHitTesting(false)});
       },
       Role::textEditor, 0.1, 0.08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new host of exactly the box's size, so no state carries over between cases.
    ViewHost host({240, 120}, [&c] { return c.box().frame(240, 120).accessibilityIdentifier("box"); });
    const Rect box = host.find(By::identifier("box"))->frame;
    // For the 240 by 120 box, fractions 0.95 and 0.05 put the click 228 points right of and 6
    // points below the box's corner.
    EXPECT_TRUE(host.click({box.x + c.x * box.width, box.y + c.y * box.height}));
    const auto focused = host.focusedNode();
    // Role::none stands in for no focused node, so a missed click fails as a role mismatch.
    EXPECT_EQ(focused ? focused->role : Role::none, c.role);
    if (c.role == Role::textEditor) {
      EXPECT_EQ(host.find(By::role(Role::textEditor))->frame, box) << "the editor fills its box";
    }
  }
}

TEST(ViewHost, ADoubleClickGoesToTheDoubleTapAndASingleClickToTheSingleTap) {
  std::vector<std::string> hits;
  ViewHost host({200, 100}, [&] {
    // contentShape makes the whole 200 by 20 frame take clicks, not only the short text, before
    // the two tap gestures are attached.
    return Text("row").frame(200, 20).contentShape().onTapGesture(2, [&] { hits.push_back("open"); }).onTapGesture([&] {
      hits.push_back("select");
    });
  });
  const auto row = host.find(By::text("row"));
  const Point at{row->frame.x + 1, row->frame.y + 1};
  // A click count of 2 goes to the double-tap action only, and the single click that follows goes
  // to the single-tap action only.
  EXPECT_TRUE(host.click(at, 2));
  EXPECT_TRUE(host.click(at));
  EXPECT_EQ(hits, (std::vector<std::string>{"open", "select"}));
}

TEST(ViewHost, RowsScrolledOutOfViewTakeNoClicks) {
  int taps = 0;
  ViewHost host({200, 40}, [&] {
    std::vector<View> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(Text("row " + std::to_string(i)).onTapGesture([&taps] { ++taps; }));
    // The scroll view is 20 points high, so the rows below its visible part are still laid out but
    // lie outside it.
    return VStack({ScrollView(VStack(std::move(rows))).frame(200, 20), Spacer()});
  });
  // find still returns row 3 with a frame, even though the frame lies outside the visible part of
  // the scroll view.
  const auto hidden = host.find(By::text("row 3"));
  ASSERT_TRUE(hidden);
  // A click at that frame reaches nothing, because the row is scrolled out of view.
  EXPECT_FALSE(host.click({hidden->frame.x + 1, hidden->frame.y + 1}));
  EXPECT_EQ(taps, 0);
}

TEST(ViewHost, OnChangeRunsWhenTheValueChangesNotWhenItFirstShows) {
  int value = 0;
  int runs = 0;
  // onChange compares value with what it held on the previous build.
  ViewHost host({100, 100}, [&] { return Text("v").onChange(value, [&runs] { ++runs; }); });
  host.rebuild();
  host.rebuild();
  // The first build records the value without running the action, and the two later rebuilds see
  // no change.
  EXPECT_EQ(runs, 0);
  value = 1;
  host.rebuild();
  // One rebuild after the change runs the action once; the next rebuild sees the same 1 and runs
  // nothing.
  EXPECT_EQ(runs, 1);
  host.rebuild();
  EXPECT_EQ(runs, 1);
}

TEST(ViewHost, NodesTellWhatAssistiveTechnologiesAndDragsSee) {
  ViewHost host({200, 200}, [] {
    return VStack({
        Image("chevron.right"_symbol).rotationEffect(90).accessibilityHidden(),
        Image("gear"_symbol).frame({.width = 20}).accessibilityHidden(),
        Button("Section", [] {}).accessibilityValue("expanded"),
        Text("report.pdf").draggableFile("/home/u/report.pdf").accessibilityLabel("Report"),
        TextField("Plain", Binding<std::string>::stored("")).focusEffectDisabled().focused(Binding<bool>::stored(true)),
    });
  });
  // An image node is found by its symbol name.
  const auto chevron = host.find(By::text("chevron.right"));
  EXPECT_EQ(chevron->rotation, 90);
  EXPECT_TRUE(chevron->isAccessibilityHidden);
  EXPECT_TRUE(host.find(By::text("gear"))->isAccessibilityHidden) << "hidden with the frame around it";
  EXPECT_FALSE(host.find(By::text("Section").withRole(Role::button))->isAccessibilityHidden);
  EXPECT_EQ(host.find(By::text("Section").withRole(Role::button))->accessibilityValue, "expanded");
  const auto file = host.find(By::text("report.pdf"));
  EXPECT_EQ(file->accessibilityLabel, "Report");
  // dragFiles lists the paths a drag of the node would carry.
  EXPECT_EQ(file->dragFiles, std::vector<std::string>{"/home/u/report.pdf"});
  // The stored true binding gives this field the focus on the first build, so focusedNode returns
  // it without a focus call.
  const auto field = host.focusedNode();
  ASSERT_TRUE(field);
  EXPECT_FALSE(field->showsFocusRing) << "focused, without a ring";
}

// A label, a disclosure group open or closed, and an alert read as their
// titles: the symbol beside says nothing more.
TEST(ViewHost, LabelsDisclosureGroupsAndAlertsAreReadAsTheirTitlesAlone) {
  // Each case builds one view and names the symbol drawn beside its title and the title text
  // itself.
  const struct {
    const char* name;
    std::function<View()> build;
    const char* symbol;
    const char* title;
  } cases[] = {
      {"a label", [] { return Label("Privacy", "lock.shield"_symbol); }, "lock.shield", "Privacy"},
      {"a closed group", [] { return DisclosureGroup("Preview", Text("body")); }, "chevron.right", "Preview"},
      {"an open group", [] { return DisclosureGroup("Preview", Binding<bool>::stored(true), Text("body")); },
       "chevron.down", "Preview"},
      {"an alert",
       [] {
         // The alert flag is the constant true, so the alert shows on the first build; it has an
         // empty message and no buttons.
         return Text("pane").alert(true, Alert{"Turn it on?", "", {}});
       },
       "exclamationmark.triangle", "Turn it on?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own host, built from the case's function.
    ViewHost host({200, 100}, c.build);
    // Matching the symbol by the image role and the title by the text role keeps the two apart
    // even if their texts overlap.
    const auto symbol = host.find(By::text(c.symbol).withRole(Role::image));
    const auto title = host.find(By::text(c.title).withRole(Role::text));
    ASSERT_TRUE(symbol && title);
    EXPECT_TRUE(symbol->isAccessibilityHidden);
    EXPECT_FALSE(title->isAccessibilityHidden);
  }
}

TEST(ViewHost, AnAnimatedChangeIsNotedAndShownAtItsEnd) {
  struct Section final : Component {
    bool open = false;
    View body() override {
      return Button("toggle",
                    [this] {
                      // The state change and invalidate run inside withAnimation, so the host can
                      // note which animation carried the change.
                      withAnimation(Animation::easeInOut(0.15), [this] {
                        open = !open;
                        invalidate();
                      });
                    })
          .rotationEffect(open ? 90 : 0);
    }
  };
  ViewHost host({100, 100}, [] { return component<Section>(); });
  // No animated change has happened yet.
  EXPECT_FALSE(host.lastAnimation());
  ASSERT_TRUE(host.tap(By::text("toggle")));
  EXPECT_EQ(host.lastAnimation(), Animation::easeInOut(0.15));
  // The host shows the end state at once: the rotation reads 90, not an angle in between.
  EXPECT_EQ(host.find(By::text("toggle").withRole(Role::button))->rotation, 90);
}

namespace {

// A picture whose parts move with the fields: a translucent disc, a
// gradient bar, a label and a translucent square, apart unless the disc
// moves over the label.
struct Picture {
  // The disc's top-left corner; the disc is 21.3 by 17.7.
  Point disc{20, 20};
  // The bar's width as a fraction of the canvas width less 6.5.
  double bar = 0.5;
  std::string label = "가나 ABC";
  Color square = Color::sRGB(0.2, 0.6, 0.3, 0.5);
};

// The canvas reads p by reference each time it draws, so p must outlive the host and changes show
// on the next drawing.
View picture(const Picture& p) {
  return ZStack({
      Canvas([&p](GraphicsContext& c, Size s) {
        // The fractional sizes and positions put the disc's edges between pixels at most scales.
        c.fill(Path::ellipse({p.disc.x, p.disc.y, 21.3, 17.7}), Color::sRGB(0.8, 0.3, 0.5, 0.35));
        // The bar's width is (s.width − 6.5) × bar, so at 120 wide and bar 0.5 it is 56.75 points;
        // it sits at y 78 to 87 in the 90-point canvas.
        c.fill(Path::rect({3.25, s.height - 12, (s.width - 6.5) * p.bar, 9}),
               LinearGradient({{Color::red, 0}, {Color::blue, 1}}, {0, 0}, {1, 0}));
        c.drawText(p.label, {10.4, 55.6}, Font::system(13), Color::label);
        // The square spans 80.5 to 110.5 across and 10.25 to 40.25 down; the recolouring step
        // names a rect from 79.3 to 111.7 and 9 to 41.6, which holds it whole.
        c.fill(Path::roundedRect({80.5, 10.25, 30, 30}, 6), p.square);
      }).frame(120, 90),
  });
}

}  // namespace

TEST(ViewHost, ADisplayDrawsAgainOnlyWhatChangedAndShowsWhatAFullDrawingShows) {
  Picture p;
  // Host and canvas are both 120 by 90, so the canvas fills the window.
  ViewHost host({120, 90}, [&p] { return picture(p); });
  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<Rect> changed;  // none: a rebuild of everything
    // The display is drawn at this scale; changing it from one step to the next forces a full
    // drawing at the new scale.
    double scale = 2;
    // When true the display is drawn on the window's ground rather than on a clear background.
    bool ground = false;
  };
  // Each rect holds whole what was drawn in it before and after; its edges
  // fall between pixels at some scales and not at others.
  const Rect label{5, 15, 73, 61};  // the label and the disc over it or near
  // The bar rect spans y 76.5 to 90 across the full 120 points, covering the bar at 78 to 87
  // whatever its width.
  const Rect bar{0, 76.5, 120, 13.5};
  const std::vector<Step> steps = {
      {"first display", [] {}, std::nullopt},
      {"nothing changed", [] {}, Rect{0, 0, 0, 0}},
      {"the disc moves a little",
       [&p] {
         // The disc moves from (20, 20) to (20.4, 21.1); with its size, the two positions cover x
         // 20 to 41.7 and y 20 to 38.8, inside the rect 19 to 43 by 19 to 40.
         p.disc = {20.4, 21.1};
       },
       Rect{19, 19, 24, 21}},
      {"the disc moves over the label",
       [&p] {
         p.disc = {30, 50};
       },
       label},
      {"the bar shrinks", [&p] { p.bar = 0.3; }, bar},
      {"the square changes colour", [&p] { p.square = Color::sRGB(0.9, 0.1, 0.1, 0.8); }, Rect{79.3, 9, 32.4, 32.6}},
      {"at 1x", [] {}, Rect{0, 0, 0, 0}, 1},
      {"the disc moves back at 1x",
       [&p] {
         p.disc = {20, 20};
       },
       label, 1},
      {"at 1.5x", [] {}, Rect{0, 0, 0, 0}, 1.5},
      {"the bar grows at 1.5x", [&p] { p.bar = 0.77; }, bar, 1.5},
      {"the label changes with a rebuild of everything", [&p] { p.label = "다른 글"; }, std::nullopt, 1.5},
      {"on the window's ground", [] {}, Rect{0, 0, 0, 0}, 2, true},
      {"the disc moves on the ground",
       [&p] {
         // From (20, 20) to (22, 24), the disc covers x 20 to 43.3 and y 20 to 41.7, inside the
         // rect 19 to 45 by 19 to 44.
         p.disc = {22, 24};
       },
       Rect{19, 19, 26, 25}, 2, true},
      {"a rect past the edges",
       [&p] {
         // The named rect reaches far past the 120 by 90 canvas, and the test still expects the
         // display to match a full drawing.
         p.disc = {95, 50};
       },
       Rect{-50, -50, 500, 500}, 2, true},
      {"a rect that is not a number",
       [&p] {
         // A rect with a NaN edge is still expected to leave the display equal to a full drawing.
         p.disc = {40, 20};
       },
       Rect{NAN, 0, 10, 10}, 2, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    // A rebuild given a rect tells the host that only that area changed; without one, the whole
    // picture counts as changed.
    if (step.changed)
      host.rebuild(*step.changed);
    else
      host.rebuild();
    // display returns the host's kept image, updated only where a rebuild said it changed, while
    // render draws everything afresh for comparison.
    const RenderedImage& shown = host.display(step.scale, step.ground);
    const RenderedImage full = host.render(step.scale, step.ground);
    EXPECT_EQ(shown.pixelWidth, full.pixelWidth);
    EXPECT_EQ(shown.pixelHeight, full.pixelHeight);
    EXPECT_EQ(shown.scale, step.scale);
    // Pixel vectors must match exactly, so any area left out of a redraw would show here.
    EXPECT_TRUE(shown.pixels == full.pixels);
  }

  // What a rebuild said did not change is not drawn again: the display keeps
  // the disc where it was, until it is told.
  const std::vector<std::uint32_t> before = host.display(2, true).pixels;
  // The disc moves to (70, 5) while the rebuild names only the top-left 10 by 10 corner, which the
  // disc touches neither before nor after, so the display keeps showing it where it was.
  p.disc = {70, 5};
  host.rebuild(Rect{0, 0, 10, 10});
  EXPECT_TRUE(host.display(2, true).pixels == before);
  // Naming the whole window lets the display catch up with the moved disc.
  host.rebuild(Rect{0, 0, 120, 90});
  EXPECT_FALSE(host.display(2, true).pixels == before);
  EXPECT_TRUE(host.display(2, true).pixels == host.render(2, true).pixels);

  // A new size or scheme draws everything again.
  host.setSize({100, 80});
  // 100 points at scale 2 give 200 pixels across, so the display was redrawn at the new size.
  EXPECT_EQ(host.display(2, true).pixelWidth, 200);
  EXPECT_TRUE(host.display(2, true).pixels == host.render(2, true).pixels);
  // A new colour scheme also redraws everything, so the display matches a full render.
  host.setColorScheme(ColorScheme::dark);
  EXPECT_TRUE(host.display(2, true).pixels == host.render(2, true).pixels);
  // Even when the pixels are as many and a rebuild names a small rect.
  host.setSize({100, 80.1});
  // 80.1 at scale 2 is 160.2, still 160 pixel rows as at 80, yet the size change forces a full
  // drawing despite the 1 by 1 rect.
  host.rebuild(Rect{0, 0, 1, 1});
  EXPECT_EQ(host.display(2, true).pixelHeight, 160);
  EXPECT_TRUE(host.display(2, true).pixels == host.render(2, true).pixels);
}

namespace {

// Says when it goes, as a component over a model does when it lets go of
// what it holds (a tap on the model's run loop).
class GoingComponent final : public Component {
 public:
  explicit GoingComponent(std::vector<std::string>* gone) : gone_(gone) {}
  // Records its own destruction, so the test can see whether it went before or after the owners
  // its tree kept.
  ~GoingComponent() override { gone_->push_back("component"); }
  View body() override { return Text("shown"); }

 private:
  // Not owned: the test's vector must outlive every component it records.
  std::vector<std::string>* gone_;
};

}  // namespace

// What a tree keeps (a preview's models with their machine) goes after
// everything a host or a prepared scene made from the tree, whoever lets
// go of it last: a component still uses it as it goes, also when the host
// kept the component over later trees.
TEST(ViewHost, WhatATreeKeepsGoesAfterEverythingMadeFromIt) {
  // The expected order when one tree was made: the component goes, then the one owner it kept.
  const std::vector<std::string> componentThenOwner{"component", "owner"};
  struct Case {
    const char* name;
    // Makes something from `tree()` (a new owner at each call) and lets it
    // go.
    std::function<void(const std::function<View()>& tree)> use;
    std::vector<std::string> gone;
  };
  // Each case makes something from the tree and lets it go before its list is checked.
  const Case cases[] = {
      {"a host",
       [](const auto& tree) {
         ViewHost host({100, 40}, tree);
         EXPECT_TRUE(host.find(By::text("shown")));
       },
       componentThenOwner},
      {"a host whose tree leaves it",
       [](const auto& tree) {
         bool shown = true;
         // The tree is captured by reference; when shown turns false, the slot holds an EmptyView
         // and the component leaves while the host is still alive.
         ViewHost host({100, 40}, [&] { return shown ? tree() : EmptyView(); });
         EXPECT_TRUE(host.find(By::text("shown")));
         shown = false;
         host.rebuild();
       },
       componentThenOwner},
      {"a host that keeps the component over the next tree",
       [](const auto& tree) {
         ViewHost host({100, 40}, tree);
         // The host keeps one component across both rebuilds while each build calls the tree and
         // makes a new owner; the expected order has the component go before every owner.
         host.rebuild();
         host.rebuild();
         EXPECT_TRUE(host.find(By::text("shown")));
       },
       {"component", "owner", "owner"}},
      {"a prepared scene",
       [](const auto& tree) {
         // prepare builds the scene from one tree, at 100 by 40 in the light scheme, without any
         // host.
         const auto scene = OffscreenScene::prepare(tree(), {100, 40}, ColorScheme::light);
         EXPECT_TRUE(scene->draw(1));
       },
       componentThenOwner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> gone;
    // Each call of this function makes a new owner and a new component that keeps it.
    c.use([&gone] {
      // A shared_ptr built from nullptr with a deleter still runs the deleter when its last copy
      // goes, so the owner's release is recorded though it holds no object.
      const std::shared_ptr<const void> owner(nullptr, [&gone](const void*) { gone.push_back("owner"); });
      // keeping ties the owner's lifetime to the view, so the owner goes only when everything made
      // from the tree has let go of it.
      return component<GoingComponent>(&gone).keeping(owner);
    });
    // gone is filled by the destructors that ran inside use, so the order shows what went first.
    EXPECT_EQ(gone, c.gone);
  }
}
