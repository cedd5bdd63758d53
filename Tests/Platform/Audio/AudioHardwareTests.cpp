#include "Platform/Audio/AudioHardware.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {
namespace {

constexpr AudioPropertyAddress devicesAddress{AudioHardware::propertyDevices, AudioHardware::scopeGlobal, 0};

TEST(AudioHardware, StreamConfigurationIsABufferListOfTheDevicesChannels) {
  AudioHardware hardware;
  const auto id = controlOf(hardware).addDevice({"Interface", "Interface", {2, 6}, {}});
  const AudioPropertyAddress output{AudioHardware::propertyStreamConfiguration, AudioHardware::scopeOutput, 0};
  std::uint32_t size = 0;
  ASSERT_EQ(hardware.getPropertyDataSize(id, output, size), AudioHardware::noErr);
  EXPECT_EQ(size, audioBufferListFirstBufferOffset + 2 * sizeof(AudioBuffer));

  std::vector<unsigned char> bytes(size);
  std::uint32_t small = size - 1;
  EXPECT_EQ(hardware.getPropertyData(id, output, small, bytes.data()), AudioHardware::statusBadPropertySize);
  ASSERT_EQ(hardware.getPropertyData(id, output, size, bytes.data()), AudioHardware::noErr);
  AudioBufferListHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.numberBuffers, 2u);
  AudioBuffer second;
  std::memcpy(&second, bytes.data() + audioBufferListFirstBufferOffset + sizeof(AudioBuffer), sizeof second);
  EXPECT_EQ(second.numberChannels, 6u);

  const AudioPropertyAddress volumeInInput{AudioHardware::propertyVirtualMainVolume, AudioHardware::scopeInput, 0};
  EXPECT_FALSE(hardware.hasProperty(id, volumeInInput));
  EXPECT_FALSE(hardware.hasProperty(id, {AudioHardware::propertyIsHidden, AudioHardware::scopeGlobal, 0}));
  EXPECT_FALSE(hardware.hasProperty(id + 1, devicesAddress));
}

TEST(AudioHardware, DeviceListReadsNoMoreThanTheBufferHolds) {
  AudioHardware hardware;
  const auto a = controlOf(hardware).addDevice({"A", "A", {2}});
  controlOf(hardware).addDevice({"B", "B", {2}});
  AudioObjectID ids[2] = {0, 0};
  std::uint32_t size = 4;
  ASSERT_EQ(hardware.getPropertyData(AudioHardware::systemObject, devicesAddress, size, ids), AudioHardware::noErr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(ids[0], a);
  EXPECT_EQ(ids[1], 0u);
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
  ASSERT_EQ(hardware.addPropertyListenerBlock(AudioHardware::systemObject, devicesAddress, main,
                                              record),
            AudioHardware::noErr);
  ASSERT_EQ(hardware.addPropertyListenerBlock(AudioHardware::systemObject, defaultOutput, main,
                                              record),
            AudioHardware::noErr);
  EXPECT_EQ(hardware.addPropertyListenerBlock(99, devicesAddress, main, record),
            AudioHardware::statusBadObject);

  const auto id = controlOf(hardware).addDevice({"A", "A", {2}});
  controlOf(hardware).setDefaultOutput(id);
  EXPECT_TRUE(seen.empty());
  loop.runPending();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{AudioHardware::propertyDevices,
                                              AudioHardware::propertyDefaultOutputDevice}));

  // Unplugging the default device also drops the default.
  seen.clear();
  controlOf(hardware).removeDevice(id);
  EXPECT_EQ(controlOf(hardware).defaultOutput(), AudioHardware::unknownObject);
  loop.runPending();
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{AudioHardware::propertyDevices,
                                              AudioHardware::propertyDefaultOutputDevice}));
}

}  // namespace
}  // namespace platform
