/*
 * Exercises CoreAudioDeviceService against the simulated AudioHardware: the fixture adds device
 * descriptions through the hardware's control object, and each test reads the service's state
 * snapshot, calls its setters, or counts device-change callbacks. The service is built over the
 * hardware and a DispatchQueue on the test's RunLoop, so change callbacks run only when the loop
 * runs its pending work. Failures are injected per object and property (failRead, failSize,
 * failWrite, failSettable) to check that each failed read becomes an absent value and each refused
 * write becomes false. NoAudioDeviceService is checked as the variant that holds nothing and
 * refuses every call.
 */
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"

#include <gtest/gtest.h>

#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"

namespace pommelbox {
namespace {

using platform::AudioHardware;
using platform::AudioObjectID;
using Description = AudioHardware::Control::DeviceDescription;

class CoreAudio : public ::testing::Test {
 protected:
  // Runs whatever is still queued on the loop before the members go.
  ~CoreAudio() override { loop.runPending(); }

  // uid and name are optional so a device can lack either property; out and in hold channel counts
  // per buffer.
  AudioObjectID add(std::optional<std::string> uid, std::optional<std::string> name, std::vector<std::uint32_t> out,
                    std::vector<std::uint32_t> in = {}) {
    Description description;
    description.uid = std::move(uid);
    description.name = std::move(name);
    description.outputBuffers = std::move(out);
    description.inputBuffers = std::move(in);
    return control().addDevice(std::move(description));
  }
  AudioHardware::Control& control() { return controlOf(*hardware); }

  platform::RunLoop loop;
  platform::DispatchQueue main{"test.main", loop};
  std::shared_ptr<AudioHardware> hardware = std::make_shared<AudioHardware>();
  // Declared after hardware and main, which it needs, since members are initialised in declaration
  // order.
  CoreAudioDeviceService service{hardware, main};
};

TEST_F(CoreAudio, SnapshotListsUsableDevicesInSystemOrderWithTheirDefaults) {
  const auto speakers = add("BuiltInSpeakerDevice", "MacBook Pro Speakers", {2});
  add("", "No UID", {2});
  add("NoName", std::nullopt, {2});
  add("Empty", "", {2});
  add("Dummy", "Dummy Aggregate", {}, {});
  add("ZeroChannels", "Zero Channels", {0, 0}, {0});
  const auto mic = add("BuiltInMic", "MacBook Pro Microphone", {}, {1});
  add("Interface", "USB Interface", {0, 2, 4}, {2});
  // The last two fields are the transport type and the hidden flag.
  Description hidden{"Hidden", "Hidden Virtual", {2}, {}, AudioHardware::transportVirtual, 1};
  control().addDevice(hidden);
  // A virtual device with flag 0 is listed, so the hidden flag decides, not the transport alone.
  Description shown{"Shown", "Flag Zero", {2}, {}, AudioHardware::transportVirtual, 0};
  control().addDevice(shown);
  const auto unreadable = control().addDevice({"FlagUnreadable", "Flag Unreadable", {}, {2}, 0, 1});
  // Its hidden flag cannot be read, and the device is kept.
  control().failRead(unreadable, AudioHardware::propertyIsHidden, AudioHardware::statusUnsupportedOperation);
  control().setDefaultOutput(speakers);
  control().setDefaultInput(mic);

  // Devices stay in the order they were added; dropped are the empty UID, the missing and empty
  // names, the device with no buffers, the one whose buffers all have zero channels, and the
  // hidden one. Interface counts as output because one of its buffers has channels; the flags are
  // (has output, has input).
  const AudioState expected{{{"BuiltInSpeakerDevice", "MacBook Pro Speakers", true, false},
                             {"BuiltInMic", "MacBook Pro Microphone", false, true},
                             {"Interface", "USB Interface", true, true},
                             {"Shown", "Flag Zero", true, false},
                             {"FlagUnreadable", "Flag Unreadable", false, true}},
                            "BuiltInSpeakerDevice",
                            "BuiltInMic"};
  EXPECT_EQ(service.state(), expected);
}

TEST_F(CoreAudio, FailingReadsBecomeAbsence) {
  const auto speakers = add("Speakers", "Speakers", {2});
  const auto headset = add("Headset", "Headset", {2}, {1});
  control().setDefaultOutput(speakers);
  control().setDefaultInput(headset);

  // A failed name read drops the headset, a failed stream-configuration size drops the speakers.
  control().failRead(headset, AudioHardware::propertyName, AudioHardware::statusBadObject);
  control().failSize(speakers, AudioHardware::propertyStreamConfiguration, AudioHardware::statusBadObject);
  auto state = service.state();
  EXPECT_TRUE(state.devices.empty());
  // Defaults are read apart from the list.
  EXPECT_EQ(state.defaultOutputUID, "Speakers");
  EXPECT_EQ(state.defaultInputUID, "Headset");

  control().failRead(headset, AudioHardware::propertyName, std::nullopt);
  control().failRead(AudioHardware::systemObject, AudioHardware::propertyDefaultOutputDevice,
                     AudioHardware::statusBadObject);
  // The name failure is cleared but the headset's UID is unreadable, so it is dropped again and
  // the default input, being the headset, has no UID either.
  control().failRead(headset, AudioHardware::propertyDeviceUID, AudioHardware::statusBadObject);
  state = service.state();
  EXPECT_TRUE(state.devices.empty());
  EXPECT_EQ(state.defaultOutputUID, std::nullopt);
  EXPECT_EQ(state.defaultInputUID, std::nullopt);

  // Failing either the size or the read of the device list gives an empty list.
  control().failSize(AudioHardware::systemObject, AudioHardware::propertyDevices, AudioHardware::statusBadObject);
  EXPECT_EQ(service.state().devices.size(), 0u);
  control().failSize(AudioHardware::systemObject, AudioHardware::propertyDevices, std::nullopt);
  control().failRead(AudioHardware::systemObject, AudioHardware::propertyDevices, AudioHardware::statusBadObject);
  EXPECT_EQ(service.state().devices.size(), 0u);
}

TEST_F(CoreAudio, DefaultsOnNoDeviceOrAnUnknownObjectAreAbsent) {
  add("Speakers", "Speakers", {2});
  EXPECT_EQ(service.state().defaultOutputUID, std::nullopt);
  // An object id no device has yields no default UID.
  control().setDefaultOutput(999);
  EXPECT_EQ(service.state().defaultOutputUID, std::nullopt);
}

TEST_F(CoreAudio, SetDefaultFindsAnyDeviceObjectByExactUID) {
  const auto speakers = add("Speakers", "Speakers", {2});
  const auto hidden = control().addDevice({"Hidden", "Hidden", {2}, {}, 0, 1});
  const auto mic = add("Mic", "Mic", {}, {1});
  control().setDefaultOutput(speakers);

  // UID matching is exact and case-sensitive; neither a miscased nor an empty UID leads to a
  // write.
  EXPECT_FALSE(service.setDefaultOutput("speakers"));
  EXPECT_FALSE(service.setDefaultOutput(""));
  EXPECT_EQ(control().writes(), 0);
  EXPECT_EQ(control().defaultOutput(), speakers);

  // A hidden device, left out of the list, can still be made default.
  EXPECT_TRUE(service.setDefaultOutput("Hidden"));
  EXPECT_EQ(control().defaultOutput(), hidden);
  EXPECT_TRUE(service.setDefaultInput("Mic"));
  EXPECT_EQ(control().defaultInput(), mic);

  // An input-only device still goes to the system, which decides.
  const int before = control().writes();
  EXPECT_FALSE(service.setDefaultOutput("Mic"));
  // The write was issued, and the false comes from the system's refusal.
  EXPECT_EQ(control().writes(), before + 1);
  EXPECT_EQ(control().defaultOutput(), hidden);

  control().failWrite(AudioHardware::systemObject, AudioHardware::propertyDefaultOutputDevice,
                      AudioHardware::statusIllegalOperation);
  EXPECT_FALSE(service.setDefaultOutput("Speakers"));
  EXPECT_EQ(control().defaultOutput(), hidden);

  control().failSize(AudioHardware::systemObject, AudioHardware::propertyDevices, AudioHardware::statusBadObject);
  // Without a readable device list the Mic cannot be found.
  EXPECT_FALSE(service.setDefaultInput("Mic"));
}

TEST_F(CoreAudio, OutputVolumeIsClampedToTheVirtualMainVolume) {
  const auto speakers = add("Speakers", "Speakers", {2});
  const struct {
    int percent;
    float volume;
  } cases[] = {{150, 1.0f}, {-20, 0.0f}, {55, 0.55f}, {0, 0.0f}, {100, 1.0f}, {INT32_MIN, 0.0f}, {INT32_MAX, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_TRUE(service.setOutputVolume("Speakers", c.percent));
    EXPECT_FLOAT_EQ(control().volume(speakers).value(), c.volume);
  }
}

TEST_F(CoreAudio, OutputVolumeFailsWithoutASettableVirtualMainVolume) {
  Description noVolume{"NoVolume", "No Volume", {2}};
  noVolume.volume = std::nullopt;
  control().addDevice(noVolume);
  Description fixed{"Fixed", "Fixed", {2}};
  fixed.volumeSettable = false;
  control().addDevice(fixed);
  const auto query = add("Query", "Query", {2});
  control().failSettable(query, AudioHardware::propertyVirtualMainVolume, AudioHardware::statusBadObject);
  const auto refused = add("Refused", "Refused", {2});
  control().failWrite(refused, AudioHardware::propertyVirtualMainVolume, AudioHardware::statusIllegalOperation);
  add("Mic", "Mic", {}, {1});

  for (const char* uid : {"Unknown", "NoVolume", "Fixed", "Query", "Refused", "Mic"}) {
    SCOPED_TRACE(uid);
    EXPECT_FALSE(service.setOutputVolume(uid, 40));
  }
  // The refused write leaves the volume at 0.5.
  EXPECT_FLOAT_EQ(control().volume(refused).value(), 0.5f);
}

TEST_F(CoreAudio, DeviceListChangesReachEveryObserverOnTheMainQueue) {
  int first = 0, second = 0;
  service.observeDeviceChanges([&] { ++first; });
  const auto speakers = add("Speakers", "Speakers", {2});
  EXPECT_EQ(first, 0);
  // Callbacks arrive only once the loop runs its pending work.
  loop.runPending();
  EXPECT_EQ(first, 1);

  CoreAudioDeviceService another{hardware, main};
  another.observeDeviceChanges([&] { ++second; });
  control().removeDevice(speakers);
  add("Headphones", "Headphones", {2});
  loop.runPending();
  // The removal and the addition each reach every observer: the first service goes from 1 to 3,
  // the second, observing from then on, to 2.
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 2);

  // A new default alone is not a change of the list.
  EXPECT_TRUE(service.setDefaultOutput("Headphones"));
  loop.runPending();
  EXPECT_EQ(first, 3);
}

TEST(NoAudioDeviceService, IsEmptyRefusesEverythingAndNeverCalls) {
  NoAudioDeviceService service;
  // Its state equals AudioState::empty().
  EXPECT_EQ(service.state(), AudioState::empty());
  EXPECT_FALSE(service.setDefaultOutput("Speakers"));
  EXPECT_FALSE(service.setDefaultInput("Mic"));
  EXPECT_FALSE(service.setOutputVolume("Speakers", 50));
  bool called = false;
  service.observeDeviceChanges([&] { called = true; });
  // Registering an observer never calls it.
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace pommelbox
