// A host's slot as its guest fills it: the part made anew from what the host
// hands it each time, nothing where no module filled the slot, and what the
// part observes handed to the registration that takes it; a fill nothing
// takes, a slot filled twice and two kinds of slot under one name refused
// by the slot's name.

#include "PommelboxUI/Features/PaneParts.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pommelbox::pane_parts_tests {

using testing_support::failure;
namespace {

using Observed = PaneParts::Observed;

constexpr PaneSlot<std::string, int> label{"test.label"};
constexpr PaneSlot<std::string> banner{"test.banner"};

TEST(PaneParts, TheHostMakesTheGuestsPartFromWhatItHandsIt) {
  const auto hosts = std::make_shared<platform::ObservableObject>();
  const auto guests = std::make_shared<platform::ObservableObject>();
  PaneParts parts;
  int made = 0;
  parts.fill(label,
             [&made](const int& n) {
               ++made;
               return "card " + std::to_string(n);
             },
             {guests});

  PaneRegistration registration{.pane = {.id = "host"}, .observed = {hosts}};
  const PaneFill card = parts.take(label, registration);
  EXPECT_TRUE(card);
  EXPECT_EQ(made, 0) << "taken, not made yet";
  EXPECT_EQ(card(1), "card 1");
  EXPECT_EQ(card(2), "card 2");
  EXPECT_EQ(made, 2) << "anew each time";
  EXPECT_EQ(registration.observed, (Observed{hosts, guests}));

  const PaneFill nothing = parts.take(banner, registration);
  EXPECT_FALSE(nothing);
  EXPECT_EQ(nothing(), std::nullopt);
  EXPECT_EQ(registration.observed, (Observed{hosts, guests}));
}

TEST(PaneParts, ABreachOfOneFillPerSlotTakenSomewhereIsRefusedByTheSlotsName) {
  const auto card = [](const int&) { return std::string("card"); };
  PaneParts parts;
  parts.fill(label, card);
  parts.fill(banner, [] { return std::string("banner"); });

  EXPECT_EQ(failure([&] { parts.fill(label, card); }), "two modules fill the slot test.label");
  constexpr PaneSlot<int> sameName{"test.label"};
  EXPECT_EQ(failure([&] { parts.fill(sameName, [] { return 1; }); }),
            "two slots of different kinds are named test.label");
  EXPECT_EQ(failure([&] { (void)parts.take(sameName); }), "two slots of different kinds are named test.label");

  // Taken by a window, or through a copy: what is taken is the parts' own.
  EXPECT_EQ(failure([&] { parts.requireAllTaken(); }), "no pane or window takes the part filled for test.label");
  (void)parts.take(label);
  EXPECT_EQ(failure([&] { parts.requireAllTaken(); }), "no pane or window takes the part filled for test.banner");
  const PaneParts copy = parts;
  (void)copy.take(banner);
  EXPECT_EQ(failure([&] { parts.requireAllTaken(); }), "");
}

}  // namespace
}  // namespace pommelbox::pane_parts_tests
