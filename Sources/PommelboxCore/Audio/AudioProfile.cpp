/*
 * Builds audio profiles, moves them to and from JSON, and decides which device changes to make
 * when devices appear. plan compares the previous set of device UIDs with the current list. Only
 * profiles whose trigger has just arrived fire, in the order they are listed. Each fired profile
 * adds output, input and volume actions, but only for devices present now.
 */
#include "PommelboxCore/Audio/AudioProfile.h"

#include <algorithm>

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

using json = platform::json::Value;

// Example: a volume of 150 is stored as 100 and -5 as 0; an absent volume stays absent.
AudioProfile::AudioProfile(platform::Uuid id_, std::string triggerUID_, std::string triggerName_,
                           std::optional<std::string> outputUID_, std::optional<std::string> outputName_,
                           std::optional<std::string> inputUID_, std::optional<std::string> inputName_,
                           std::optional<std::int64_t> volume_)
    : id(id_),
      triggerUID(std::move(triggerUID_)),
      triggerName(std::move(triggerName_)),
      outputUID(std::move(outputUID_)),
      outputName(std::move(outputName_)),
      inputUID(std::move(inputUID_)),
      inputName(std::move(inputName_)),
      volume(volume_ ? std::optional<std::int64_t>(std::clamp<std::int64_t>(*volume_, 0, 100)) : std::nullopt) {}

// Absent optionals leave their keys out, so a decoded profile gets them back as absent.
void to_json(json& j, const AudioProfile& p) {
  // Key order is the file writer's business: it sorts them.
  j = json::object();
  j["id"] = p.id.string();
  j["triggerUID"] = p.triggerUID;
  j["triggerName"] = p.triggerName;
  if (p.outputUID) j["outputUID"] = *p.outputUID;
  if (p.outputName) j["outputName"] = *p.outputName;
  if (p.inputUID) j["inputUID"] = *p.inputUID;
  if (p.inputName) j["inputName"] = *p.inputName;
  if (p.volume) j["volume"] = *p.volume;
}

// The profile is built without a volume and the stored one is assigned afterwards, so a decoded
// volume skips the constructor's clamp.
AudioProfile audioProfileFromJSON(const platform::json::ObjectReader& r) {
  AudioProfile p(r.parsed("id", platform::Uuid::parse, "a UUID"), r.text("triggerUID"), r.text("triggerName"),
                 r.optionalText("outputUID"), r.optionalText("outputName"), r.optionalText("inputUID"),
                 r.optionalText("inputName"));
  // Read as stored: the device service clamps when it applies a volume.
  p.volume = r.optionalInteger("volume");
  return p;
}

AudioProfilePlanner::Plan AudioProfilePlanner::plan(const std::set<std::string>& previous, const AudioState& current,
                                                    const std::vector<AudioProfile>& profiles) {
  // Only devices new since `previous` count; devices that have gone away trigger nothing.
  std::set<std::string> arrived;
  for (const AudioDevice& d : current.devices) {
    if (!previous.contains(d.uid)) arrived.insert(d.uid);
  }
  if (arrived.empty() || profiles.empty()) return {};
  std::set<std::string> outputIDs, inputIDs;
  for (const AudioDevice& d : current.outputs()) outputIDs.insert(d.uid);
  for (const AudioDevice& d : current.inputs()) inputIDs.insert(d.uid);

  Plan result;
  // This is declared outside the loop, so a volume-only profile sets the output an earlier profile
  // in this plan chose. Example: A sets output X, then B with volume 40 adds SetVolume{X, 40}.
  std::optional<std::string> volumeTarget = current.defaultOutputUID;
  for (const AudioProfile& p : profiles) {
    if (!arrived.contains(p.triggerUID)) continue;
    const std::size_t before = result.actions.size();
    // An output or input that is not currently present is skipped; the rest of the profile still
    // applies.
    if (p.outputUID && outputIDs.contains(*p.outputUID)) {
      result.actions.emplace_back(AudioProfileAction::SetOutput{*p.outputUID});
      volumeTarget = p.outputUID;
    }
    if (p.inputUID && inputIDs.contains(*p.inputUID))
      result.actions.emplace_back(AudioProfileAction::SetInput{*p.inputUID});
    // Without a default output and without an output set earlier, the volume is dropped.
    if (p.volume && volumeTarget) result.actions.emplace_back(AudioProfileAction::SetVolume{*volumeTarget, *p.volume});
    // A triggered profile that adds no action is left out of `applied`.
    if (result.actions.size() > before) result.applied.push_back(p);
  }
  return result;
}

}  // namespace pommelbox
