/*
 * Keeps the profile list in a published vector, loads it from the store file at construction, and
 * writes the whole list back after each add, update or remove. start() subscribes to device-list
 * changes through the service with a weak pointer. Each change calls devicesChanged, which
 * compares device UIDs with known_, lets AudioProfilePlanner choose actions, runs them through the
 * service, and shows one notice naming the applied profiles' triggers.
 */
#include "PommelboxUI/Audio/AudioProfileController.h"

#include <algorithm>
#include <variant>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Storage/StoreCoding.h"
#include "PommelboxCore/Storage/StoreFile.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"

namespace pommelbox {

namespace {

// Duplicate UIDs collapse into one entry.
std::set<std::string> uidsOf(const AudioState& state) {
  std::set<std::string> uids;
  for (const AudioDevice& device : state.devices) uids.insert(device.uid);
  return uids;
}

}  // namespace

std::shared_ptr<AudioProfileController> AudioProfileController::create(Dependencies dependencies) {
  // The passkey limits construction to create(), and make_shared is needed because start() uses
  // weak_from_this().
  return std::make_shared<AudioProfileController>(platform::Passkey<AudioProfileController>{}, std::move(dependencies));
}

AudioProfileController::AudioProfileController(platform::Passkey<AudioProfileController>, Dependencies dependencies)
    : service_(std::move(dependencies.service)), notice_(std::move(dependencies.notice)) {
  // Without a file, nothing is loaded and save() reports success without writing.
  if (!dependencies.file) return;
  file_ = std::make_unique<StoreFile>(std::move(*dependencies.file), "audio profiles");
  file_->load([this](const platform::json::Value& d) {
    profiles_.set(store_coding::listFromDocument(d, "profiles", audioProfileFromJSON));
  });
}

AudioProfileController::~AudioProfileController() = default;

void AudioProfileController::start() {
  // Repeated calls are no-ops, so only one device-change listener is ever added.
  if (started_) return;
  started_ = true;
  known_ = uidsOf(service_->state());
  service_->observeDeviceChanges([weak = weak_from_this()] {
    if (const auto controller = weak.lock()) controller->devicesChanged();
  });
}

void AudioProfileController::devicesChanged() {
  const AudioState state = service_->state();
  // known_ is replaced before the empty-list check, so it stays current even while there are no
  // profiles.
  const std::set<std::string> previous = std::exchange(known_, uidsOf(state));
  if (profiles().empty()) return;
  const AudioProfilePlanner::Plan plan = AudioProfilePlanner::plan(previous, state, profiles());

  // The profiles at least one of whose changes the system took.
  std::vector<std::string> accepted;
  // Dispatches on the action's type; any type not listed counts as refused.
  auto acceptedBy = [&](const AudioProfileActionValue& action) {
    return std::visit(
        [&](const auto& a) -> bool {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, AudioProfileAction::SetOutput>) return service_->setDefaultOutput(a.uid);
          if constexpr (std::is_same_v<A, AudioProfileAction::SetInput>) return service_->setDefaultInput(a.uid);
          // The percent is clamped before the int cast: 150 becomes 100 and -5 becomes 0.
          if constexpr (std::is_same_v<A, AudioProfileAction::SetVolume>)
            return service_->setOutputVolume(a.uid, static_cast<int>(std::clamp<std::int64_t>(a.percent, 0, 100)));
          return false;
        },
        action);
  };
  bool anyAccepted = false;
  // acceptedBy runs first, so every action is carried out even after one has already succeeded.
  // Swapping the operands would short-circuit and skip the rest.
  for (const AudioProfileActionValue& action : plan.actions) anyAccepted = acceptedBy(action) || anyAccepted;

  // A notice that claims a profile was applied when the system refused every
  // change would mislead: none then.
  if (plan.applied.empty() || !notice_ || !anyAccepted) return;
  std::string names;
  // The trigger names are joined with ", ", giving for example "Desk, Headset".
  for (const AudioProfile& profile : plan.applied) {
    if (!names.empty()) names += ", ";
    names += profile.triggerName;
  }
  notice_->show(L10n::t(L10n::Key::audioProfileApplied, names), noticeDuration);
}

AudioState AudioProfileController::currentState() const { return service_->state(); }

void AudioProfileController::add(const AudioProfile& profile) {
  // The list is copied, changed and set whole, so observers see one new value per change.
  std::vector<AudioProfile> list = profiles();
  list.push_back(profile);
  profiles_.set(std::move(list));
  save();
}

void AudioProfileController::update(const AudioProfile& profile) {
  std::vector<AudioProfile> list = profiles();
  const auto it = std::find_if(list.begin(), list.end(), [&](const AudioProfile& p) { return p.id == profile.id; });
  // An unknown id changes nothing and saves nothing.
  if (it == list.end()) return;
  *it = profile;
  profiles_.set(std::move(list));
  save();
}

void AudioProfileController::remove(const platform::Uuid& id) {
  std::vector<AudioProfile> list = profiles();
  std::erase_if(list, [&](const AudioProfile& p) { return p.id == id; });
  profiles_.set(std::move(list));
  save();
}

// Returns true when there is no file or nothing is pending, and otherwise returns the save's
// result.
bool AudioProfileController::flush() { return !file_ || !file_->hasUnsavedChanges() || save(); }

bool AudioProfileController::save() {
  if (!file_) return true;
  // The document is built by a closure from the current list, then written.
  return file_->save([this] { return store_coding::listDocument("profiles", profiles()); }, /*excludeFromBackup=*/false,
                     /*pretty=*/true);
}

}  // namespace pommelbox
