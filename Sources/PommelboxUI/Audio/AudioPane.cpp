/*
 * Builds the Audio pane as a component that lists the controller's profiles and offers a form for
 * a new profile. The view observes the controller, so changes to its list rebuild both cards. The
 * device snapshot in devices_ is taken only in onAppear, and every picker and the name lookup in
 * addProfile read that one snapshot. The form's selections live in the view's own fields, bound to
 * the pickers, the toggle and the slider. addProfile turns them into an AudioProfile, hands it to
 * the controller and clears them.
 */
#include "PommelboxUI/Audio/AudioPane.h"

#include <string>
#include <vector>

#include "Platform/Foundation/Uuid.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Audio/AudioProfileText.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

class AudioPaneView final : public Component {
 public:
  explicit AudioPaneView(std::shared_ptr<AudioProfileController> profiles) : profiles_(std::move(profiles)) {
    observe(*profiles_);
  }

  View body() override {
    // The snapshot is taken on appear and invalidate() rebuilds the pickers with it. Before that,
    // devices_ is AudioState::empty(), so every picker offers only its first option.
    return ToolPaneScaffold(L10n::t(Key::tabAudio), std::nullopt, {profilesCard(), addCard()}).onAppear([this] {
      devices_ = profiles_->currentState();
      invalidate();
    });
  }

 private:
  View profilesCard() const {
    std::vector<View> rows;
    // An empty list shows one placeholder line in place of rows; the loop below then adds nothing.
    if (profiles_->profiles().empty())
      rows.push_back(Text(L10n::t(Key::audioProfilesEmpty)).font(TextStyle::callout).foreground(Color::secondaryLabel));
    for (const AudioProfile& profile : profiles_->profiles()) {
      rows.push_back(
          HStack(VAlign::top, {VStack(HAlign::leading, 2,
                                      {Text(profile.triggerName).fontWeight(FontWeight::medium),
                                       Text(AudioProfileText::summary(profile))
                                           .font(TextStyle::caption)
                                           .foreground(Color::secondaryLabel)}),
                               Spacer(),
                               Button(L10n::t(Key::audioProfileRemove),
                                      [weak = std::weak_ptr<AudioProfileController>(profiles_), id = profile.id] {
                                        // The button captures a weak pointer and the profile id,
                                        // never this, so a click after the controller is gone does
                                        // nothing. remove() works by id, so it still hits the
                                        // right profile if the list changed after this row was
                                        // built.
                                        if (const auto profiles = weak.lock()) profiles->remove(id);
                                      })
                                   .buttonStyle(SecondaryButtonStyle{})})
              .id(profile.id.string()));
    }
    return FeatureCard("headphones"_symbol, L10n::t(Key::proFeatureAudioProfiles),
                       L10n::t(Key::proFeatureAudioProfilesDesc), VStack(HAlign::leading, 8, std::move(rows)));
  }

  View addCard() {
    // The trigger picker gets every snapshot device and a "choose" first option. Output and input
    // get only the matching devices and a "keep" first option. In each picker an empty UID stands
    // for that first option.
    std::vector<View> rows{
        picker(L10n::t(Key::audioTriggerLabel), bind(triggerUID_), devices_.devices, false, "audio.trigger"),
        picker(L10n::t(Key::audioOutputLabel), bind(outputUID_), devices_.outputs(), true, "audio.output"),
        picker(L10n::t(Key::audioInputLabel), bind(inputUID_), devices_.inputs(), true, "audio.input"),
        Toggle(L10n::t(Key::audioSetVolume), bind(setsVolume_)).accessibilityIdentifier("audio.setsVolume"),
    };
    // The slider shows only while setsVolume_ is on, but volume_ keeps its value while hidden.
    if (setsVolume_) {
      // The range is 0 to 100 in steps of 5. The label truncates: 35.0 shows as "35%".
      rows.push_back(HStack(VAlign::center, {Slider(bind(volume_), 0, 100, 5)
                                                 .accessibilityLabel(L10n::t(Key::audioVolumeLabel))
                                                 .accessibilityIdentifier("audio.volume"),
                                             Text(std::to_string(static_cast<int>(volume_)) + "%")
                                                 .monospacedDigit()
                                                 .frame({.width = 44, .alignment = Alignment::trailing})}));
    }
    // The button stays disabled until canAdd() holds, so addProfile only runs with a trigger and
    // at least one change.
    rows.push_back(Button(L10n::t(Key::audioProfileAdd), [this] { addProfile(); })
                       .buttonStyle(PrimaryButtonStyle{})
                       .disabled(!canAdd()));
    return FeatureCard("plus.circle"_symbol, L10n::t(Key::audioProfileAddTitle), L10n::t(Key::audioProfileAddDesc),
                       VStack(HAlign::leading, 8, std::move(rows)));
  }

  static View picker(std::string label, Binding<std::string> selection, const std::vector<AudioDevice>& devices,
                     bool allowsKeep, std::string identifier) {
    // The first option's value is the empty string, matching the empty fields that mean none
    // chosen or keep.
    std::vector<PickerOption<std::string>> options{{"", L10n::t(allowsKeep ? Key::audioKeep : Key::audioChooseDevice)}};
    for (const AudioDevice& device : devices) options.push_back({device.uid, device.name});
    return HStack(VAlign::center, {Text(label).frame({.width = 110, .alignment = Alignment::leading}),
                                   Picker(label, std::move(selection), std::move(options))
                                       .labelsHidden()
                                       .accessibilityIdentifier(std::move(identifier))});
  }

  // A trigger and at least one change are needed. For example, with a trigger chosen, output and
  // input on keep and volume off, this is false.
  bool canAdd() const { return !triggerUID_.empty() && (!outputUID_.empty() || !inputUID_.empty() || setsVolume_); }

  // Searches the whole snapshot, not the filtered output or input lists. A UID missing from the
  // snapshot gives nullopt.
  std::optional<std::string> name(const std::string& uid) const {
    for (const AudioDevice& device : devices_.devices)
      if (device.uid == uid) return device.name;
    return std::nullopt;
  }

  void addProfile() {
    // A trigger the snapshot no longer has: nothing to name the profile by.
    const std::optional<std::string> trigger = name(triggerUID_);
    if (!trigger) return;
    // The UIDs are kept even when their name lookup fails, so a profile can hold a UID with no
    // name; its summary then shows "Keep" for that side.
    std::optional<std::string> outputUID, outputName, inputUID, inputName;
    if (!outputUID_.empty()) {
      outputUID = outputUID_;
      outputName = name(outputUID_);
    }
    if (!inputUID_.empty()) {
      inputUID = inputUID_;
      inputName = name(inputUID_);
    }
    std::optional<std::int64_t> volume;
    // The cast drops any fraction of the slider value.
    if (setsVolume_) volume = static_cast<std::int64_t>(volume_);
    profiles_->add(AudioProfile(platform::Uuid::random(), triggerUID_, *trigger, outputUID, outputName, inputUID,
                                inputName, volume));
    triggerUID_.clear();
    outputUID_.clear();
    inputUID_.clear();
    setsVolume_ = false;
    // Redraws the form with the cleared selections and a disabled Add button.
    invalidate();
  }

  std::shared_ptr<AudioProfileController> profiles_;
  AudioState devices_ = AudioState::empty();  // taken when the pane comes on screen
  std::string triggerUID_;                    // empty: none chosen
  std::string outputUID_;                     // empty: keep the output
  std::string inputUID_;                      // empty: keep the input
  bool setsVolume_ = false;
  double volume_ = 50;
};

}  // namespace

View AudioPane(std::shared_ptr<AudioProfileController> profiles) {
  return component<AudioPaneView>(std::move(profiles));
}

}  // namespace pommelbox
