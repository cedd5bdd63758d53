// The audio profile controller over the simulated audio hardware: which
// arrivals fire, what it changes, what it announces, and its file.

#include "PommelboxUI/Audio/AudioProfileController.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Audio/AudioMachine.h"
#include "PommelboxUI/Audio/AudioProfileText.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using namespace audio_test;
namespace files = platform::files;
using platform::Uuid;

// Builds a fixed id whose last digit is n, so uuid(1) ends in "0001" and uuid(2) in "0002"; the
// dereference relies on the parse succeeding.
Uuid uuid(int n) { return *Uuid::parse("00000000-0000-4000-8000-00000000000" + std::to_string(n)); }

// Joins the simulated audio hardware and notice recorder of AudioMachine with a temporary
// directory for the controller's file; every controller a test makes shares that service, recorder
// and path.
class AudioProfileControllerTest : public ::testing::Test, protected AudioMachine {
 protected:
  // With withFile false the controller gets no PrivateJSONFile and writes nothing; otherwise each
  // controller made in one test reads and writes the same path, which is how reloading is checked.
  std::shared_ptr<AudioProfileController> make(bool withFile = true) {
    return AudioProfileController::create(
        {service, withFile ? std::optional<PrivateJSONFile>(PrivateJSONFile(path)) : std::nullopt, notices});
  }
  // Parses the file straight from disk, so a test sees what was written rather than what the
  // controller holds in memory.
  nlohmann::json file() const { return nlohmann::json::parse(*files::readFile(path)); }

  testing_support::TempDir dir;
  std::string path = PrivateJSONFile::defaultURL(AudioProfileController::fileName, dir.path());
  // Triggered by the device with UID "dock", it sets the output to "phones" and the volume to 35
  // and leaves both input fields empty; 35 reaches the hardware as 0.35f.
  const AudioProfile dockToHeadphones{uuid(1), "dock", "Dock", "phones", "Headphones", std::nullopt, std::nullopt, 35};
};

TEST_F(AudioProfileControllerTest, ATriggerArrivingAppliesItsProfileOnce) {
  const auto speakers = output("speakers", "Built-in Speakers");
  const auto phones = output("phones", "Headphones");
  control().setDefaultOutput(speakers);
  const auto controller = make();
  controller->add(dockToHeadphones);
  controller->start();

  const auto dock = input("dock", "Dock");
  settle();
  // The dock appeared after start(), so it counts as an arrival and its profile sets both output
  // and volume.
  EXPECT_EQ(control().defaultOutput(), phones);
  EXPECT_FLOAT_EQ(*control().volume(phones), 0.35f);
  EXPECT_EQ(notices->shown, (std::vector<NoticeRecorder::Notice>{{"Audio profile applied: Dock", 4.0}}));

  // A second report of the same list finds the dock known.
  control().setDefaultOutput(speakers);
  controller->devicesChanged();
  // The output set by hand is left alone, so the controller reacts to arrivals and does not
  // reapply a profile on every report.
  EXPECT_EQ(control().defaultOutput(), speakers);
  EXPECT_EQ(notices->shown.size(), 1u);

  // Gone and back: it fires again.
  control().removeDevice(dock);
  // Settling after the removal drops the dock from the known devices, so adding it again counts as
  // a new arrival.
  settle();
  input("dock", "Dock");
  settle();
  EXPECT_EQ(control().defaultOutput(), phones);
  EXPECT_EQ(notices->shown.size(), 2u);
}

TEST_F(AudioProfileControllerTest, DevicesPresentAtStartOrBeforeAProfileNeverFire) {
  const auto speakers = output("speakers", "Built-in Speakers");
  output("phones", "Headphones");
  input("dock", "Dock");
  control().setDefaultOutput(speakers);
  const auto controller = make();
  controller->start();
  // A second start() adds no second listener, as the listener count of one shows.
  controller->start();  // once
  EXPECT_EQ(control().listenerCount(), 1u);
  // The dock was already present at start(), so adding its profile now never fires it, and "other"
  // matches no profile.
  controller->add(dockToHeadphones);
  output("other", "Other");
  settle();
  EXPECT_EQ(control().defaultOutput(), speakers);
  EXPECT_TRUE(notices->shown.empty());

  // Before start() nothing is applied at all.
  const auto idle = make(false);
  idle->add(dockToHeadphones);
  input("late", "Late");
  settle();
  EXPECT_EQ(control().defaultOutput(), speakers);
}

TEST_F(AudioProfileControllerTest, OneNoticeNamesEveryTriggerThatFiredTogether) {
  output("phones", "Headphones");
  const auto controller = make();
  controller->add(dockToHeadphones);
  // A profile that only sets the input to "headset", with no output and no volume.
  controller->add(AudioProfile(uuid(2), "headset", "Headset", std::nullopt, std::nullopt, "headset", "Headset Mic"));
  controller->start();
  // Both devices are added straight to the hardware and reported by one devicesChanged() call, so
  // both profiles fire in the same pass.
  control().addDevice({"dock", "Dock", {}, {1}});
  control().addDevice({"headset", "Headset", {2}, {1}});
  controller->devicesChanged();
  ASSERT_FALSE(notices->shown.empty());
  // Names of profiles that fired together are joined by ", " in a single notice.
  EXPECT_EQ(notices->shown.back(), (NoticeRecorder::Notice{"Audio profile applied: Dock, Headset", 4.0}));
}

TEST_F(AudioProfileControllerTest, RefusedChangesAreSkippedAndAllRefusedAnnouncesNothing) {
  const auto speakers = output("speakers", "Built-in Speakers");
  const auto phones = output("phones", "Headphones");
  control().setDefaultOutput(speakers);
  const auto controller = make();
  controller->add(dockToHeadphones);
  controller->start();

  // The output is refused, the volume still set.
  control().failWrite(1, platform::AudioHardware::propertyDefaultOutputDevice, -1);
  input("dock", "Dock");
  settle();
  EXPECT_EQ(control().defaultOutput(), speakers);
  EXPECT_FLOAT_EQ(*control().volume(phones), 0.35f);
  // One accepted change is enough for the notice.
  EXPECT_EQ(notices->shown.size(), 1u) << "one change was accepted";

  // Everything refused: no notice claims the profile was applied.
  control().failWrite(phones, platform::AudioHardware::propertyVirtualMainVolume, -1);
  // With both the output write and the volume write on phones failing, this profile has nothing it
  // can apply.
  controller->add(AudioProfile(uuid(3), "mic", "Mic", "phones", "Headphones", std::nullopt, std::nullopt, 80));
  input("mic", "Mic");
  settle();
  EXPECT_EQ(notices->shown.size(), 1u);
}

TEST_F(AudioProfileControllerTest, TheFileKeepsTheListAndSurvivesDamage) {
  {
    const auto controller = make();
    controller->add(dockToHeadphones);
    AudioProfile volumeOnly(uuid(2), "mic", "Mic", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 20);
    controller->add(volumeOnly);
    volumeOnly.volume = 30;
    controller->update(volumeOnly);
    controller->update(AudioProfile(uuid(9), "x", "X"));  // no such id: nothing written
  }
  // 0600: only the owner may read and write the file.
  EXPECT_EQ(files::permissions(path), 0600u);
  const nlohmann::json doc = file();
  EXPECT_EQ(doc["version"], 1);
  ASSERT_EQ(doc["profiles"].size(), 2u);
  // The second entry is volumeOnly: update() replaced its volume 20 with 30 in place.
  EXPECT_EQ(doc["profiles"][1]["volume"], 30);
  EXPECT_FALSE(doc["profiles"][1].contains("outputUID")) << "absent fields are left out";
  // A fresh controller over the same file loads both profiles back.
  EXPECT_EQ(make()->profiles().size(), 2u);

  // Each case gives damaged file text and how many profiles load from it; the version number is
  // not checked (version 7 still loads its profile), while a profile without an id or text that is
  // not JSON loads nothing.
  struct Case {
    const char* what;
    std::string text;
    std::size_t profiles;
  } cases[] = {
      {"another version", R"({"version": 7, "profiles": [{"id": "00000000-0000-4000-8000-000000000001",
                              "triggerUID": "d", "triggerName": "D"}]})",
       1},
      {"a profile without id", R"({"version": 1, "profiles": [{"triggerUID": "d", "triggerName": "D"}]})", 0},
      {"not JSON", "{", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the file, so it starts from its own text.
    ASSERT_TRUE(files::writeAtomically(path, c.text));
    const auto controller = make();
    EXPECT_EQ(controller->profiles().size(), c.profiles);
    // Here the file stays at its path exactly when something was loaded from it.
    EXPECT_EQ(files::exists(path), c.profiles > 0) << "an undecodable file is moved aside";
  }

  // remove() rewrites also when nothing had the id; every id-twin goes.
  const auto controller = make();
  controller->add(dockToHeadphones);
  // Adding the same profile twice keeps two entries with one id.
  controller->add(dockToHeadphones);
  controller->remove(uuid(5));
  EXPECT_EQ(file()["profiles"].size(), 2u);
  // Both entries with that id go in one call.
  controller->remove(uuid(1));
  EXPECT_TRUE(controller->profiles().empty());
  EXPECT_TRUE(file()["profiles"].empty());
}

TEST_F(AudioProfileControllerTest, AFailedSaveStaysPendingUntilFlushed) {
  const auto controller = make();
  {
    // Inside this scope the save made by add() fails, so the profile exists only in memory.
    testing_support::NoRoomToWrite full;
    controller->add(dockToHeadphones);
  }
  EXPECT_EQ(controller->profiles().size(), 1u);
  EXPECT_FALSE(files::exists(path));
  // flush() retries the pending save once writing works again and reports success.
  EXPECT_TRUE(controller->flush());
  EXPECT_EQ(file()["profiles"].size(), 1u);
}

TEST(AudioProfileText, SummarisesOutputInputAndVolumeInOrder) {
  // Fixes English text so the expected strings do not depend on the system language.
  L10n::Override english{L10nLanguage::en};
  const Uuid id = uuid(1);
  struct Case {
    AudioProfile profile;
    std::string text;
  } cases[] = {
      {{id, "d", "Dock", "p", "Headphones", std::nullopt, std::nullopt, 35},
       "Output: Headphones \u00B7 Input: Keep \u00B7 Volume: 35%"},
      {{id, "d", "Dock"}, "Output: Keep \u00B7 Input: Keep \u00B7 Volume: Keep"},
      {{id, "d", "Dock", "p", std::nullopt, "m", "Mic", 0}, "Output: Keep \u00B7 Input: Mic \u00B7 Volume: 0%"},
  };
  for (const Case& c : cases) EXPECT_EQ(AudioProfileText::summary(c.profile), c.text);
  AudioProfile loud(id, "d", "Dock");
  // Out-of-range volumes are shown as stored, not clamped.
  loud.volume = 120;  // as a file may hold it
  EXPECT_EQ(AudioProfileText::summary(loud), "Output: Keep \u00B7 Input: Keep \u00B7 Volume: 120%");
  // A '%' in a device name passes through unchanged.
  AudioProfile percent(id, "d", "Dock", "p", "100% Speaker");
  EXPECT_EQ(AudioProfileText::summary(percent), "Output: 100% Speaker \u00B7 Input: Keep \u00B7 Volume: Keep");
}

}  // namespace
}  // namespace pommelbox
