/*
 * Turns the UpdateController's state into the update rows. Each component observes the shared
 * controller in its constructor, and each body() reads state() afresh on every rebuild, choosing
 * what to show by which alternative the state variant holds. The Check and Download buttons
 * capture the controller's shared pointer and call check(true) or openDownload() on it, so a built
 * button keeps the controller alive. UpdateAutoCheck puts a caption under the switch component,
 * whose switch writes through the controller's autoCheckBinding.
 */
#include "PommelboxUI/Update/UpdateRows.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Style/Rows.h"
#include "PommelboxUI/Update/UpdateController.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

namespace {

// Shared by the status row and the banner, so both Download buttons look alike and act alike.
views::View downloadButton(const std::shared_ptr<UpdateController>& updates) {
  return views::Button(L10n::t(Key::updDownload), [updates] { updates->openDownload(); })
      .buttonStyle(PrimaryButtonStyle{});
}

}  // namespace

UpdateStatusRow::UpdateStatusRow(std::shared_ptr<UpdateController> updates) : updates_(std::move(updates)) {
  // Registering here is what makes body() run again when the controller publishes; without it the
  // row would keep showing the first state it drew.
  observe(*updates_);
}

views::View UpdateStatusRow::body() {
  using namespace views;
  // Read once by reference, so every branch and the Check button's disabled flag judge the same
  // state.
  const UpdateController::State& state = updates_->state();
  View outcome;
  // The alternatives are tried in order. When none matches and availableRelease gives null,
  // outcome stays default-constructed beside the button.
  if (std::holds_alternative<UpdateController::Checking>(state)) {
    outcome = note(L10n::t(Key::updChecking));
  } else if (std::holds_alternative<UpdateController::UpToDate>(state)) {
    outcome = note(L10n::t(Key::updUpToDate));
  } else if (std::holds_alternative<UpdateController::Failed>(state)) {
    outcome = warningNote(L10n::t(Key::updFailed));
  } else if (const LatestRelease* release = availableRelease(state)) {
    // The release's version is passed into the localized text, so the string itself decides where
    // the version appears.
    outcome = Group({Text(L10n::t(Key::updAvailable, release->version))
                         .font(Font(TextStyle::callout).withWeight(FontWeight::semibold)),
                     downloadButton(updates_)});
  }
  // The Check button is disabled while the state is checking, and it stays in place in every
  // state.
  return HStack(VAlign::center, 10,
                {Button(L10n::t(Key::updCheck), [updates = updates_] { updates->check(true); })
                     .buttonStyle(SecondaryButtonStyle{})
                     .disabled(isChecking(state)),
                 outcome});
}

UpdateBanner::UpdateBanner(std::shared_ptr<UpdateController> updates) : updates_(std::move(updates)) {
  observe(*updates_);
}

views::View UpdateBanner::body() {
  using namespace views;
  // availableRelease is null in every state but an available release, so the banner shows only
  // then.
  const LatestRelease* release = availableRelease(updates_->state());
  // EmptyView instead of a hidden card, so the slot takes no room.
  if (release == nullptr) return EmptyView();
  std::vector<View> lines{Text(L10n::t(Key::updAvailable, release->version)).fontWeight(FontWeight::semibold)};
  // The notes as the feed wrote them, not a key to look up.
  if (release->notes && !release->notes->empty()) lines.push_back(note(*release->notes).lineLimit(2));
  // The icon is hidden from accessibility; the text line carries the news.
  return HStack(VAlign::center, 10,
                {Image("arrow.down.circle.fill"_symbol).foreground(Color::accentColor).accessibilityHidden(),
                 VStack(HAlign::leading, 2, std::move(lines)), Spacer(), downloadButton(updates_)})
      .modifier(Card{16});
}

UpdateAutoRow::UpdateAutoRow(std::shared_ptr<UpdateController> updates) : updates_(std::move(updates)) {
  observe(*updates_);
}

views::View UpdateAutoRow::body() {
  using namespace views;
  // The binding both reads and writes through the controller, and observing it brings the new
  // value back into the switch.
  return switchRow(L10n::t(Key::updAuto), updates_->autoCheckBinding());
}

views::View UpdateAutoCheck(std::shared_ptr<UpdateController> updates) {
  using namespace views;
  return VStack(HAlign::leading, 4,
                {component<UpdateAutoRow>(std::move(updates)), Text(L10n::t(Key::updAutoHint))
                                                                   .font(TextStyle::caption)
                                                                   .foreground(Color::secondaryLabel)
                                                                   .fixedSize(false, true)});
}

}  // namespace pommelbox
