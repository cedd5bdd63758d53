#pragma once
// The user's audio profiles, kept in "audio-profiles.json", and the one
// place that applies them: whenever a trigger device arrives in the device
// list, the planner's device changes are carried out in order and a notice
// names the triggers whose profiles the system accepted.
//
// A device present at start(), or at the last look, never fires: a trigger
// fires again only after it has left the list and come back. The set of
// devices seen is renewed on every change, before anything else is decided,
// even while there are no profiles.
//
// An undecodable file is set aside and the list starts empty; a save that
// fails stays pending and is retried with the next change or a flush.
//
// Main thread only: the device service reports changes on the main queue.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Audio/AudioProfile.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"

namespace pommelbox {

class AudioDeviceService;
class BatteryNoticePresenting;
class StoreFile;

class AudioProfileController final : public platform::ObservableObject,
                                     public std::enable_shared_from_this<AudioProfileController> {
 public:
  static constexpr const char* fileName = "audio-profiles.json";
  static constexpr double noticeDuration = 4.0;

  struct Dependencies {
    std::shared_ptr<AudioDeviceService> service;
    // Without a file the profiles live in memory only.
    std::optional<PrivateJSONFile> file;
    // Without a notice nothing is shown.
    std::shared_ptr<BatteryNoticePresenting> notice;
  };

  // Loads the profiles; starts nothing.
  static std::shared_ptr<AudioProfileController> create(Dependencies dependencies);

  AudioProfileController(platform::Passkey<AudioProfileController>, Dependencies dependencies);
  ~AudioProfileController() override;
  AudioProfileController(const AudioProfileController&) = delete;
  AudioProfileController& operator=(const AudioProfileController&) = delete;

  const std::vector<AudioProfile>& profiles() const { return profiles_.get(); }

  // Once: remembers the devices present now and follows the device list.
  // Needs the controller to be held by a shared_ptr.
  void start();
  // The device list changed.
  void devicesChanged();
  // One snapshot of the devices, for the pane's pickers.
  AudioState currentState() const;

  // Appends and saves.
  void add(const AudioProfile& profile);
  // Replaces the first profile with the same id in place and saves; nothing
  // when there is none.
  void update(const AudioProfile& profile);
  // Removes every profile with that id and saves, also when none had it.
  void remove(const platform::Uuid& id);

  // Writes a change that an earlier save could not.
  bool flush();

 private:
  bool save();

  std::shared_ptr<AudioDeviceService> service_;
  std::unique_ptr<StoreFile> file_;
  std::shared_ptr<BatteryNoticePresenting> notice_;
  platform::Published<std::vector<AudioProfile>> profiles_{this};
  std::set<std::string> known_;
  bool started_ = false;
};

}  // namespace pommelbox
