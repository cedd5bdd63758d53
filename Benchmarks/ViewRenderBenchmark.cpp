// Layout and drawing of a settings pane of about 200 nodes at 940x600, as the
// render tool and a window redraw do it; and the Keyboard pane with every
// section open rebuilt and laid out, as each published change of its
// controllers asks.

#include <benchmark/benchmark.h>

#include <utility>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysCard.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/Keyboard/KeyboardPane.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/RenderUI/ViewRenderer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

using namespace platform::views;
using namespace pommelbox;

namespace {

// Holds the state that the pane's toggles and pickers bind to; the bindings capture it by
// reference, so it must outlive every view built from it. Only flags 0 to 29 are reachable (index
// c * 5 + r for six cards of five rows), and one `choice` is shared by every picker, so setting
// one sets them all.
struct PaneModel {
  bool flags[40] = {};
  std::string choice = "ko";
};

// `salt` changes every text, so no layout comes from the text cache.
View pane(PaneModel& m, const std::string& salt) {
  // Six cards, laid out at the end as two columns of three.
  std::vector<View> cards;
  for (int c = 0; c < 6; ++c) {
    // Each card has 13 rows: this label, a divider before each of the five setting rows, the
    // callout and the button row.
    std::vector<View> rows{Label("Card " + std::to_string(c) + salt, "keyboard"_symbol).font(TextStyle::headline)};
    for (int r = 0; r < 5; ++r) {
      // Card 2, row 4 binds flags[14]; only even rows bind a flag, so odd indices are never read.
      bool& flag = m.flags[c * 5 + r];
      rows.push_back(Divider());
      if (r % 2 == 0) {
        rows.push_back(HStack({Text("Setting " + std::to_string(r) + " of card " + std::to_string(c) + salt), Spacer(),
                               Toggle("", Binding<bool>([&flag] { return flag; }, [&flag](bool v) { flag = v; }))
                                   .labelsHidden()
                                   .toggleStyle(ToggleStyle::switchStyle)}));
      } else {
        rows.push_back(
            HStack({Text("Choice " + std::to_string(r) + salt),
                    Picker("", Binding<std::string>([&m] { return m.choice; }, [&m](std::string v) { m.choice = v; }),
                           {{"ko", "한국어"}, {"en", "English"}})
                        .labelsHidden()
                        .frame({.width = 140})}));
      }
    }
    // Long enough to wrap, so text layout has to break lines inside the narrow column.
    rows.push_back(Text("An explanation of what this card does, long enough to wrap onto a second line in a narrow "
                        "column" +
                        salt)
                       .font(TextStyle::callout)
                       .foreground(Color::secondaryLabel));
    rows.push_back(HStack({Button("Apply", [] {}).buttonStyle(PrimaryButtonStyle{}),
                           Button("Reset", [] {}).buttonStyle(SecondaryButtonStyle{})}));
    cards.push_back(VStack(HAlign::leading, 10, std::move(rows)).modifier(Card{16}));
  }
  return ScrollView(
      VStack(
          HAlign::leading, 20,
          {Text("Keyboard" + salt).font(Font::system(22, FontWeight::bold)),
           Text("Switching rules and input sources" + salt).font(TextStyle::callout).foreground(Color::secondaryLabel),
           HStack(VAlign::top, 16,
                  {VStack(HAlign::leading, 16, {cards[0], cards[1], cards[2]}),
                   VStack(HAlign::leading, 16, {cards[3], cards[4], cards[5]})}),
           Spacer()})
          .padding(28));
}

// Builds the pane once with an empty salt and sums the matches for each listed role; nodes with a
// role outside this list are not counted. It only sets the "nodes" counter and runs before the
// timed loop.
void countNodes(benchmark::State& state, PaneModel& m) {
  ViewHost host({940, 600}, [&m] { return pane(m, ""); });
  std::size_t nodes = 0;
  for (Role r : {Role::none, Role::text, Role::image, Role::button, Role::toggle, Role::picker, Role::stack,
                 Role::spacer, Role::divider, Role::shape, Role::canvas})
    nodes += host.findAll(By::role(r), true).size();
  state.counters["nodes"] = static_cast<double>(nodes);
}

void PaneImage(benchmark::State& state) {
  PaneModel m;
  // Arg(0) renders the light scheme and Arg(1) the dark one.
  const bool dark = state.range(0) != 0;
  countNodes(state, m);
  for (auto _ : state) {
    // The tree is built fresh on each iteration, but with an empty salt the texts repeat, so their
    // layout can come from the text cache.
    auto image = ViewRenderer::image(pane(m, ""), {940, 600}, dark);
    benchmark::DoNotOptimize(image);
  }
}

void PanePng(benchmark::State& state) {
  PaneModel m;
  const bool dark = state.range(0) != 0;
  for (auto _ : state) {
    // Same work as PaneImage plus encoding the image as PNG.
    auto png = ViewRenderer::png(pane(m, ""), {940, 600}, dark);
    benchmark::DoNotOptimize(png);
  }
}

void PaneImageFreshTexts(benchmark::State& state) {
  PaneModel m;
  int n = 0;
  for (auto _ : state) {
    // The salt is " 1", " 2", and so on, so no text matches an earlier iteration and every text is
    // laid out anew.
    auto image = ViewRenderer::image(pane(m, " " + std::to_string(++n)), {940, 600}, state.range(0) != 0);
    benchmark::DoNotOptimize(image);
  }
}

void PaneLayoutOnly(benchmark::State& state) {
  PaneModel m;
  // The host is built once; each rebuild calls the closure again and lays out the new tree without
  // drawing it.
  ViewHost host({940, 600}, [&m] { return pane(m, ""); });
  for (auto _ : state) {
    host.rebuild();
    benchmark::DoNotOptimize(host.contentSize());
  }
}

void KeyboardPaneAllOpen(benchmark::State& state) {
  const auto windowsKeys = WindowsKeysController::ephemeral();
  const auto functionKeys = FunctionKeysSetting::ephemeral();
  // The Windows keys' cards as their module fills them in.
  PaneParts parts;
  WindowsKeysFeature::addPaneParts(parts, windowsKeys);
  // Each slot is taken once here and called with {} on every build, so every rebuild makes both
  // cards anew.
  const auto windowsKeysCard = parts.take(KeyboardPaneSlots::windowsKeysCard);
  const auto remapCard = parts.take(KeyboardPaneSlots::remapCard);
  ViewHost host({720, 600}, [&] {
    return KeyboardPane({.windowsKeysCard = windowsKeysCard({}),
                         .functionKeysCard = FunctionKeysCard(functionKeys),
                         .remapCard = remapCard({})});
  });
  // Built from the controller's current exclusion count so that it matches the button text the
  // pane shows.
  const std::string excluded =
      L10n::t(L10n::Key::wkExcludedCount, static_cast<std::int64_t>(windowsKeys->excludedBundleIDs().size()));
  // Opens both sections before timing; if either button is not found, the run ends with an error
  // instead of timing a pane with a section closed.
  if (!host.tap(By::text(excluded).withRole(Role::button)) ||
      !host.tap(By::text(L10n::t(L10n::Key::wkNotesHeader)).withRole(Role::button))) {
    state.SkipWithError("a section did not open");
    return;
  }
  // A published change of the Windows keys, as a click on the pane makes.
  bool cut = windowsKeys->finderCutEnabled();
  // `cut` flips on every iteration, so each set is a real change followed by a rebuild.
  for (auto _ : state) {
    windowsKeys->setFinderCutEnabled(cut = !cut);
    host.rebuild();
    benchmark::DoNotOptimize(host.contentSize());
  }
}

}  // namespace

BENCHMARK(KeyboardPaneAllOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(PaneImage)->Arg(0)->Arg(1)->ArgName("dark")->Unit(benchmark::kMillisecond);
BENCHMARK(PanePng)->Arg(0)->Arg(1)->ArgName("dark")->Unit(benchmark::kMillisecond);
BENCHMARK(PaneImageFreshTexts)->Arg(0)->Arg(1)->ArgName("dark")->Unit(benchmark::kMillisecond);
BENCHMARK(PaneLayoutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
