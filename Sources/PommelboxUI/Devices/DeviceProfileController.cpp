/*
 * Keeps the device profiles and the saved baseline in the store file, and makes the live input
 * settings follow the connected devices. Construction only loads the file. After start, each
 * watcher change runs evaluate, which records the devices and asks the planner for the active
 * profiles and target settings. It then applies the target or restores the baseline and saves
 * whenever the baseline changes. add and remove change the list, save, and evaluate again, so the
 * change takes effect at once.
 */
#include "PommelboxUI/Devices/DeviceProfileController.h"

#include <algorithm>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Storage/StoreCoding.h"
#include "PommelboxCore/Storage/StoreFile.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "PommelboxUI/Devices/LiveDeviceSettings.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"

namespace pommelbox {

std::shared_ptr<DeviceProfileController> DeviceProfileController::create(Dependencies dependencies) {
  return std::make_shared<DeviceProfileController>(platform::Passkey<DeviceProfileController>{},
                                                   std::move(dependencies));
}

DeviceProfileController::DeviceProfileController(platform::Passkey<DeviceProfileController>, Dependencies dependencies)
    : watcher_(std::move(dependencies.watcher)),
      settings_(std::move(dependencies.settings)),
      notice_(std::move(dependencies.notice)) {
  if (!dependencies.file) return;
  file_ = std::make_unique<StoreFile>(std::move(*dependencies.file), "device profiles");
  // Both values are decoded into locals and assigned only at the end, so nothing reaches the
  // members unless the profiles and the baseline both decode.
  file_->load([this](const platform::json::Value& d) {
    // The version is not examined; a bad profile or baseline spoils the file.
    std::vector<DeviceProfile> profiles = store_coding::listFromDocument(d, "profiles", deviceProfileFromJSON);
    const platform::json::ObjectReader root(d);
    std::optional<DeviceSettings> baseline;
    if (const auto reader = root.optionalObject("baseline")) baseline = deviceSettingsFromJSON(*reader);
    profiles_.set(std::move(profiles));
    baseline_ = baseline;
  });
}

DeviceProfileController::~DeviceProfileController() = default;

std::shared_ptr<DeviceProfileController> DeviceProfileController::ephemeral() {
  return create({std::make_shared<NoInputDeviceWatcher>(), nullptr, std::nullopt, nullptr});
}

void DeviceProfileController::start() {
  // The callback holds the controller weakly: the controller owns the watcher, and a strong
  // capture would keep both alive for good.
  watcher_->start([weak = weak_from_this()] {
    if (const auto controller = weak.lock()) controller->evaluate();
  });
  evaluate();
}

void DeviceProfileController::evaluate() {
  // Announced also when equal: the card re-reads the devices at every look.
  std::vector<InputDeviceIdentity> connected = watcher_->connected();
  // Compared before the set, because once connected_ holds the new list the old one is gone.
  const bool same = connected == connected_.get();
  connected_.set(std::move(connected));
  if (same) objectWillChange().send();
  if (!settings_) return;

  const DeviceSettings current = settings_->current();
  const DeviceProfilePlanner::Outcome outcome =
      DeviceProfilePlanner::resolve(connected_.get(), profiles(), current, baseline_);

  // No profile is active but a baseline is still kept, so the planner's target is taken as the way
  // back to the user's own settings.
  if (outcome.active.empty() && baseline_) {
    // Restoring: the baseline goes only once the settings are back at it.
    if (outcome.target) settings_->apply(*outcome.target);
    if (settings_->current() == *baseline_) {
      baseline_.reset();
      save();
    }
  } else {
    // Saved only when the baseline really changes, not on every evaluation.
    if (outcome.baseline != baseline_) {
      baseline_ = outcome.baseline;
      save();
    }
    if (outcome.target) settings_->apply(*outcome.target);
  }

  // Fresh means active now but not at the last evaluation: with lastActive_ {A} and active {A, B},
  // only B is announced. lastActive_ is never stored, so at launch every active profile counts as
  // fresh.
  std::vector<const DeviceProfile*> fresh;
  for (const DeviceProfile& profile : outcome.active)
    if (std::find(lastActive_.begin(), lastActive_.end(), profile.id) == lastActive_.end()) fresh.push_back(&profile);
  lastActive_.clear();
  for (const DeviceProfile& profile : outcome.active) lastActive_.push_back(profile.id);

  if (fresh.empty() || !notice_) return;
  std::string names;
  for (const DeviceProfile* profile : fresh) {
    if (!names.empty()) names += ", ";
    names += profile->device.name();
  }
  // With two fresh profiles, their device names are joined as "Keyboard X, Mouse Y" in one notice.
  notice_->show(L10n::t(L10n::Key::deviceProfileApplied, names), noticeDuration);
}

void DeviceProfileController::add(const DeviceProfile& profile) {
  std::vector<DeviceProfile> list = profiles();
  list.push_back(profile);
  profiles_.set(std::move(list));
  save();
  evaluate();
}

void DeviceProfileController::remove(const platform::Uuid& id) {
  std::vector<DeviceProfile> list = profiles();
  std::erase_if(list, [&](const DeviceProfile& p) { return p.id == id; });
  profiles_.set(std::move(list));
  save();
  evaluate();
}

// Returns true without writing when there is no file or nothing is pending; otherwise returns what
// the save returns.
bool DeviceProfileController::flush() { return !file_ || !file_->hasUnsavedChanges() || save(); }

bool DeviceProfileController::save() {
  if (!file_) return true;
  return file_->save(
      [this] {
        // The document is built from the profiles and baseline as they are when the store asks for
        // it, and "baseline" is left out when there is none.
        platform::json::Value document = store_coding::listDocument("profiles", profiles());
        if (baseline_) document["baseline"] = *baseline_;
        return document;
      },
      /*excludeFromBackup=*/false, /*pretty=*/true);
}

}  // namespace pommelbox
