/*
 * Exercises AudioHardware through its public property calls while changing device state through
 * the controlOf hook, which adds and removes devices, sets defaults and injects failures into size
 * queries. The tests check the stream configuration layout. They check that a read or write with
 * the wrong value type is refused and leaves the stored value as it was. They check that a list
 * read stops on its size query's error. They check that listeners fire on their DispatchQueue only
 * once the RunLoop runs, and stop at once when cancelled.
 */
#include "Platform/Audio/AudioHardware.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {
namespace {

// The system object's device list, in global scope and element 0. It is shared by the tests below
// and is also asked of a non-device id, to show that hasProperty refuses unknown objects.
constexpr AudioPropertyAddress devicesAddress{AudioHardware::propertyDevices, AudioHardware::scopeGlobal, 0};

TEST(AudioHardware, StreamConfigurationListsTheDevicesBuffers) {
  AudioHardware hardware;
  // Two output streams of 2 and 6 channels and no input streams, as the buffers read back below
  // show.
  const auto id = controlOf(hardware).addDevice({"Interface", "Interface", {2, 6}, {}});
  const AudioPropertyAddress output{AudioHardware::propertyStreamConfiguration, AudioHardware::scopeOutput, 0};
  const AudioPropertyAddress input{AudioHardware::propertyStreamConfiguration, AudioHardware::scopeInput, 0};
  std::uint32_t size = 0;
  ASSERT_EQ(hardware.getPropertyDataSize(id, output, size), AudioHardware::noErr);
  // The data is a 32-bit count followed by one AudioBuffer per stream, so two streams give 4 + 2 ×
  // sizeof(AudioBuffer) bytes.
  EXPECT_EQ(size, sizeof(std::uint32_t) + 2 * sizeof(AudioBuffer));

  std::vector<AudioBuffer> buffers;
  ASSERT_EQ(hardware.getPropertyData(id, output, buffers), AudioHardware::noErr);
  EXPECT_EQ(buffers, (std::vector<AudioBuffer>{{2, 0}, {6, 0}}));
  ASSERT_EQ(hardware.getPropertyData(id, input, buffers), AudioHardware::noErr);
  // With no input streams the read succeeds with an empty list, and it replaces the two buffers
  // left in the vector rather than appending to them.
  EXPECT_TRUE(buffers.empty());

  const AudioPropertyAddress volumeInInput{AudioHardware::propertyVirtualMainVolume, AudioHardware::scopeInput, 0};
  // Volume exists only in output scope, isHidden is not offered at all, and id + 1 names no
  // object.
  EXPECT_FALSE(hardware.hasProperty(id, volumeInInput));
  EXPECT_FALSE(hardware.hasProperty(id, {AudioHardware::propertyIsHidden, AudioHardware::scopeGlobal, 0}));
  EXPECT_FALSE(hardware.hasProperty(id + 1, devicesAddress));
}

TEST(AudioHardware, AReadOrWriteInAnotherTypeIsRefusedAndLeavesTheValue) {
  AudioHardware hardware;
  const auto id = controlOf(hardware).addDevice({"A", "A", {2}, {}, AudioHardware::transportUSB, 0});
  const AudioPropertyAddress volume{AudioHardware::propertyVirtualMainVolume, AudioHardware::scopeOutput, 0};
  const AudioPropertyAddress transport{AudioHardware::propertyTransportType, AudioHardware::scopeGlobal, 0};
  const AudioPropertyAddress name{AudioHardware::propertyName, AudioHardware::scopeGlobal, 0};

  std::uint32_t number = 7;
  // Volume is held as a float, so a uint32_t destination is a size mismatch and keeps its 7.
  EXPECT_EQ(hardware.getPropertyData(id, volume, number), AudioHardware::statusBadPropertySize);
  EXPECT_EQ(number, 7u);
  std::vector<AudioObjectID> ids{9};
  EXPECT_EQ(hardware.getPropertyData(id, transport, ids), AudioHardware::statusBadPropertySize);
  EXPECT_EQ(ids, std::vector<AudioObjectID>{9});
  // A string read as a number, or a number read as a string, is refused differently: unsupported
  // operation rather than bad size.
  EXPECT_EQ(hardware.getPropertyData(id, name, number), AudioHardware::statusUnsupportedOperation);
  std::optional<std::string> text;
  EXPECT_EQ(hardware.getPropertyString(id, transport, text), AudioHardware::statusUnsupportedOperation);
  EXPECT_EQ(hardware.getPropertyData(id, transport, number), AudioHardware::noErr);
  EXPECT_EQ(number, AudioHardware::transportUSB);

  EXPECT_EQ(hardware.setPropertyData(id, volume, AudioObjectID{1}), AudioHardware::statusBadPropertySize);
  EXPECT_EQ(hardware.setPropertyData(AudioHardware::systemObject,
                                     {AudioHardware::propertyDefaultOutputDevice, AudioHardware::scopeGlobal, 0}, 0.5f),
            AudioHardware::statusBadPropertySize);
  // Neither refused write changed anything: the volume keeps its starting 0.5 and the default
  // output stays unknown.
  EXPECT_EQ(controlOf(hardware).volume(id), 0.5f);
  EXPECT_EQ(controlOf(hardware).defaultOutput(), AudioHardware::unknownObject);
  EXPECT_EQ(hardware.setPropertyData(id, volume, 0.25f), AudioHardware::noErr);
  EXPECT_EQ(controlOf(hardware).volume(id), 0.25f);
}

TEST(AudioHardware, AListReadFailsWithItsSizeQuery) {
  AudioHardware hardware;
  const auto a = controlOf(hardware).addDevice({"A", "A", {2}});
  // Injects a status into the size query of the system's device list; a list read asks for the
  // size first and returns that status unchanged.
  controlOf(hardware).failSize(AudioHardware::systemObject, AudioHardware::propertyDevices,
                               AudioHardware::statusBadObject);
  std::vector<AudioObjectID> ids;
  EXPECT_EQ(hardware.getPropertyData(AudioHardware::systemObject, devicesAddress, ids), AudioHardware::statusBadObject);
  // Passing nullopt removes the injected failure, after which the same read lists the one device.
  controlOf(hardware).failSize(AudioHardware::systemObject, AudioHardware::propertyDevices, std::nullopt);
  ASSERT_EQ(hardware.getPropertyData(AudioHardware::systemObject, devicesAddress, ids), AudioHardware::noErr);
  EXPECT_EQ(ids, std::vector<AudioObjectID>{a});
}

TEST(AudioHardware, ListenersRunOnTheirQueueOncePerChange) {
  RunLoop loop;
  DispatchQueue main{"test.main", loop};
  AudioHardware hardware;
  std::vector<std::uint32_t> seen;
  auto record = [&](const std::vector<AudioPropertyAddress>& addresses) {
    for (const auto& address : addresses) seen.push_back(address.selector);
  };
  const AudioPropertyAddress defaultOutput{AudioHardware::propertyDefaultOutputDevice, AudioHardware::scopeGlobal, 0};
  // Both listeners share one recorder, so seen shows the order in which changes were delivered
  // across them.
  auto devices = hardware.addPropertyListenerBlock(AudioHardware::systemObject, devicesAddress, main, record);
  ASSERT_EQ(devices.status, AudioHardware::noErr);
  auto defaults = hardware.addPropertyListenerBlock(AudioHardware::systemObject, defaultOutput, main, record);
  ASSERT_EQ(defaults.status, AudioHardware::noErr);
  // An unknown object id is refused at registration and returns an inactive token, so there is
  // nothing to cancel.
  const auto refused = hardware.addPropertyListenerBlock(99, devicesAddress, main, record);
  EXPECT_EQ(refused.status, AudioHardware::statusBadObject);
  EXPECT_FALSE(refused.token.isActive());

  const auto id = controlOf(hardware).addDevice({"A", "A", {2}});
  controlOf(hardware).setDefaultOutput(id);
  // Delivery goes through the queue's RunLoop, so nothing is seen until runPending.
  EXPECT_TRUE(seen.empty());
  loop.runPending();
  // One call per change, in the order the changes happened: the device list first, then the
  // default.
  EXPECT_EQ(seen,
            (std::vector<std::uint32_t>{AudioHardware::propertyDevices, AudioHardware::propertyDefaultOutputDevice}));

  // Unplugging the default device also drops the default.
  seen.clear();
  controlOf(hardware).removeDevice(id);
  EXPECT_EQ(controlOf(hardware).defaultOutput(), AudioHardware::unknownObject);
  loop.runPending();
  EXPECT_EQ(seen,
            (std::vector<std::uint32_t>{AudioHardware::propertyDevices, AudioHardware::propertyDefaultOutputDevice}));
}

TEST(AudioHardware, ADroppedListenerIsNotCalledAgainNotEvenForAQueuedChange) {
  RunLoop loop;
  DispatchQueue main{"test.main", loop};
  // Heap-allocated so that the hardware can be destroyed while a token still exists.
  auto hardware = std::make_unique<AudioHardware>();
  int kept = 0;
  int dropped = 0;
  auto keep = hardware->addPropertyListenerBlock(AudioHardware::systemObject, devicesAddress, main,
                                                 [&](const auto&) { ++kept; });
  auto drop = hardware->addPropertyListenerBlock(AudioHardware::systemObject, devicesAddress, main,
                                                 [&](const auto&) { ++dropped; });
  EXPECT_EQ(controlOf(*hardware).listenerCount(), 2u);
  controlOf(*hardware).addDevice({"A", "A", {2}});  // queued for both
  // Cancelling takes effect at once. The listener count drops, and device A's change, already
  // queued for this listener, is never delivered to it.
  drop.token.cancel();
  EXPECT_EQ(controlOf(*hardware).listenerCount(), 1u);
  controlOf(*hardware).addDevice({"B", "B", {2}});
  loop.runPending();
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(dropped, 0);
  // A token may outlive the hardware.
  hardware.reset();
  keep.token.cancel();
}

}  // namespace
}  // namespace platform
