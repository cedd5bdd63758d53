/*
 * Checks how an AudioState orders its devices and cycles through them. outputs() and inputs()
 * filter devices by their capability flags and sort them by name, ignoring case and comparing
 * numbers by value, so "speaker 2" comes before "Speaker 10". Ties keep list order. nextOutput()
 * steps from the default output to the following output in that order and wraps at the end. It
 * starts at the first output when the default is absent, unknown or input-only.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Audio/AudioState.h"

using namespace pommelbox;

namespace {

// Shorthand for output-only and input-only devices.
AudioDevice out(std::string uid, std::string name) { return {std::move(uid), std::move(name), true, false}; }
AudioDevice in(std::string uid, std::string name) { return {std::move(uid), std::move(name), false, true}; }

std::vector<std::string> names(const std::vector<AudioDevice>& devices) {
  std::vector<std::string> out;
  for (const auto& d : devices) out.push_back(d.name);
  return out;
}

}  // namespace

TEST(AudioState, OutputsAndInputsInNameOrder) {
  const AudioState state{{out("usb", "USB Audio"),
                          in("mic", "Mic"),
                          out("ext", "External Headphones"),
                          {"both", "Built-in Speakers", true, true},
                          {"none", "Aggregate", false, false},
                          out("s10", "Speaker 10"),
                          out("s2", "speaker 2")},
                         "usb",
                         std::nullopt};
  // The device with both flags appears in both lists, and the one with neither flag appears in
  // neither.
  EXPECT_EQ(names(state.outputs()), (std::vector<std::string>{"Built-in Speakers", "External Headphones", "speaker 2",
                                                              "Speaker 10", "USB Audio"}));
  EXPECT_EQ(names(state.inputs()), (std::vector<std::string>{"Built-in Speakers", "Mic"}));

  // With no devices, both lists are empty and there is no next output. The empty state also equals
  // a default-constructed state.
  EXPECT_TRUE(AudioState::empty().outputs().empty());
  EXPECT_TRUE(AudioState::empty().inputs().empty());
  EXPECT_FALSE(AudioState::empty().nextOutput());
  EXPECT_EQ(AudioState::empty(), AudioState{});
}

TEST(AudioState, EqualNamesKeepListOrder) {
  // The three names are equal when case is ignored, so the sort must be stable and keep the input
  // order b, a, c.
  const AudioState state{
      {out("b", "Speakers"), out("a", "Speakers"), out("c", "speakers")}, std::nullopt, std::nullopt};
  const auto outputs = state.outputs();
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[0].uid, "b");
  EXPECT_EQ(outputs[1].uid, "a");
  EXPECT_EQ(outputs[2].uid, "c");
}

TEST(AudioState, NextOutput) {
  const std::vector<AudioDevice> three{out("usb", "USB Audio"), out("ext", "External Headphones"),
                                       out("spk", "Built-in Speakers"), in("mic", "Mic")};
  struct Case {
    std::vector<AudioDevice> devices;
    std::optional<std::string> defaultOutput;
    std::optional<std::string> next;
  };
  // A single output that is already the default has no next output, while any other default leads
  // to it. A state with only inputs has no next output at all.
  const Case cases[] = {
      {three, "usb", "spk"},  // last in name order wraps to the first
      {three, "spk", "ext"},
      {three, "ext", "usb"},
      {three, "mic", "spk"},  // an input-only default: first output
      {three, std::nullopt, "spk"},
      {three, "gone", "spk"},
      {{out("one", "One")}, "one", std::nullopt},
      {{out("one", "One")}, "other", "one"},
      {{out("one", "One")}, std::nullopt, "one"},
      {{in("mic", "Mic")}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const AudioState state{c.devices, c.defaultOutput, std::nullopt};
    const auto next = state.nextOutput();
    EXPECT_EQ(next ? std::optional<std::string>(next->uid) : std::nullopt, c.next)
        << (c.defaultOutput ? *c.defaultOutput : "none");
  }
}
