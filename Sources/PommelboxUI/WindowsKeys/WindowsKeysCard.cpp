/*
 * Builds the Windows-keys card as a component over the controller. The card has the switch, an
 * optional notice with permission buttons, a checkbox block per shortcut group (with the
 * Finder-cut and quit-on-last-window extras), the Hanja key picker, and two collapsible sections
 * for excluded apps and notes. Every toggle and picker binds straight to controller getters and
 * setters through a captured shared pointer. Because the view observes the controller, each
 * published change reruns body(). excludedAppName turns an installed app's path into the name an
 * excluded app is listed by.
 */
#include "PommelboxUI/WindowsKeys/WindowsKeysCard.h"

#include <array>
#include <filesystem>
#include <utility>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/CollapsibleSection.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsShortcutGroup.h"

namespace pommelbox {

namespace {

using namespace platform::views;
using L10n::Key;

// The shift keys are left out: they type.
constexpr std::array<ModifierKey, 6> hanjaKeys{ModifierKey::rightControl, ModifierKey::leftControl,
                                               ModifierKey::rightOption,  ModifierKey::leftOption,
                                               ModifierKey::rightCommand, ModifierKey::leftCommand};

// Secondary-coloured localised text, in the callout style unless a caption or other style is asked
// for.
View secondary(Key key, TextStyle style = TextStyle::callout) {
  return Text(L10n::t(key)).font(style).foreground(Color::secondaryLabel);
}

View heading(Key key) {
  return Text(L10n::t(key))
      .font(Font(TextStyle::callout).withWeight(FontWeight::semibold))
      .foreground(Color::secondaryLabel);
}

// The app's name is on top and its bundle identifier underneath. The identifier line appears only
// when the name differs, that is, when the workspace found the app.
View excludedRow(const WindowsKeysCardContent& content, const std::string& bundleID) {
  const std::string name = excludedAppName(content.workspace.get(), bundleID);
  std::vector<View> items{Text(name).lineLimit(1).truncationMode(TruncationMode::middle)};
  if (name != bundleID) {
    items.push_back(Text(bundleID)
                        .font(TextStyle::caption)
                        .foreground(Color::secondaryLabel)
                        .lineLimit(1)
                        .truncationMode(TruncationMode::middle));
  }
  items.push_back(Spacer());
  // The button shows only an image, so it gets an accessibility label and help text. Its
  // identifier carries the bundle identifier so each row's button can be found.
  items.push_back(
      Button(Image("minus.circle"_symbol), [keys = content.windowsKeys, bundleID] { keys->removeExcluded(bundleID); })
          .buttonStyle(BorderlessButtonStyle{})
          .accessibilityLabel(L10n::t(Key::windowsKeysRemove))
          .help(L10n::t(Key::windowsKeysRemove))
          .accessibilityIdentifier("windowsKeys.remove." + bundleID));
  return HStack(VAlign::center, 8, std::move(items));
}

// Each row is keyed by its bundle identifier, so removing one entry keeps the others' identity.
View excludedApps(const WindowsKeysCardContent& content) {
  const auto keys = content.windowsKeys;
  std::vector<View> rows;
  for (const std::string& bundleID : keys->excludedBundleIDs())
    rows.push_back(excludedRow(content, bundleID).id(bundleID));
  rows.push_back(HStack(VAlign::center, 8,
                        {
                            Button(L10n::t(Key::windowsKeysAddApp),
                                   [keys, pick = content.pickApp] {
                                     // An empty pickApp makes the Add button do nothing.
                                     if (!pick) return;
                                     // A cancelled pick returns no identifier. The controller
                                     // trims the pick and ignores a blank or already listed one.
                                     if (const auto bundleID = pick()) keys->addExcluded(*bundleID);
                                   })
                                .buttonStyle(SecondaryButtonStyle{}),
                            Button(L10n::t(Key::windowsKeysResetExcluded), [keys] { keys->resetExcluded(); })
                                .buttonStyle(SecondaryButtonStyle{}),
                        }));
  // Indented 20 so the list sits under its section header.
  return VStack(HAlign::leading, 6, std::move(rows)).padding(Edges::leading, 20);
}

class WindowsKeysCardView final : public Component {
 public:
  explicit WindowsKeysCardView(WindowsKeysCardContent content) : content_(std::move(content)) {
    // Observing the controller reruns body() whenever the controller publishes a change.
    observe(*content_.windowsKeys);
  }

  View body() override {
    const auto& keys = *content_.windowsKeys;
    std::vector<View> members{
        HStack({
            Text(L10n::t(Key::menuWindowsKeys)).fontWeight(FontWeight::semibold),
            Spacer(),
            Toggle(L10n::t(Key::menuWindowsKeys),
                   Binding<bool>([c = content_.windowsKeys] { return c->isEnabled(); },
                                 [c = content_.windowsKeys](bool on) { c->setEnabled(on); }))
                .toggleStyle(ToggleStyle::switchStyle)
                .labelsHidden()
                .accessibilityIdentifier("windowsKeys.enabled"),
        }),
        secondary(Key::windowsKeysDesc),
    };
    // The notice shows even while the switch is off, since setNotice can leave one set.
    if (keys.notice()) members.push_back(noticeRow(*keys.notice()));
    std::vector<View> groups;
    for (const WindowsShortcutGroup group : allWindowsShortcutGroups) groups.push_back(groupBlock(group));
    // The checkboxes stay visible with their stored values but cannot be changed while the feature
    // is off.
    members.push_back(VStack(HAlign::leading, 12, std::move(groups)).disabled(!keys.isEnabled()));
    members.push_back(hanjaKeyRow().disabled(!keys.isEnabled()));
    members.push_back(Divider());
    // The sections keep their open state by name, whatever rows come and go
    // above them.
    members.push_back(CollapsibleSection(
                          [c = content_.windowsKeys] {
                            return L10n::t(Key::wkExcludedCount,
                                           static_cast<std::int64_t>(c->excludedBundleIDs().size()));
                          },
                          [content = content_] { return excludedApps(content); })
                          .id("excludedApps"));
    members.push_back(CollapsibleSection(L10n::t(Key::wkNotesHeader), [] {
                        return VStack(HAlign::leading, 6,
                                      {secondary(Key::windowsKeysLimits), secondary(Key::keyboardModelNote)})
                            .padding(Edges::leading, 20);
                      }).id("notes"));
    return VStack(HAlign::leading, 10, std::move(members)).modifier(Card{16});
  }

 private:
  View noticeRow(const std::string& notice) {
    std::vector<View> items{Text(notice).font(TextStyle::callout).foreground(Color::orange)};
    // The permission buttons follow the notice text in the same row.
    for (View& button : privacyPaneButtons(content_.privacyPanes)) items.push_back(std::move(button));
    return HStack(VAlign::center, 8, std::move(items));
  }

  View groupBlock(WindowsShortcutGroup group) {
    const auto keys = content_.windowsKeys;
    std::vector<View> boxes;
    for (const WindowsShortcut shortcut : shortcuts(group)) {
      // Each checkbox reads and writes the controller's disabled set through isShortcutEnabled and
      // setShortcut.
      boxes.push_back(Toggle(L10n::shortcutName(shortcut),
                             Binding<bool>([keys, shortcut] { return keys->isShortcutEnabled(shortcut); },
                                           [keys, shortcut](bool on) { keys->setShortcut(shortcut, on); }))
                          .toggleStyle(ToggleStyle::checkbox)
                          .accessibilityIdentifier("windowsKeys.shortcut." + std::string(toRaw(shortcut))));
    }
    std::vector<View> block{
        Text(title(group))
            .font(Font(TextStyle::callout).withWeight(FontWeight::semibold))
            .foreground(Color::secondaryLabel),
        FlexibleGrid(2, 10, std::move(boxes), Alignment::leading, defaultSpacing, 6),
    };
    // Only the Finder group gets the cut option and its hint.
    if (group == WindowsShortcutGroup::finder) {
      block.push_back(
          Toggle(L10n::t(Key::finderCutOption), Binding<bool>([keys] { return keys->finderCutEnabled(); },
                                                              [keys](bool on) { keys->setFinderCutEnabled(on); }))
              .toggleStyle(ToggleStyle::checkbox));
      block.push_back(secondary(Key::finderCutHint, TextStyle::caption));
    }
    if (group == WindowsShortcutGroup::window) {
      block.push_back(Toggle(L10n::t(Key::windowsKeysQuitOnLastWindow),
                             Binding<bool>([keys] { return keys->quitOnLastWindow(); },
                                           [keys](bool on) { keys->setQuitOnLastWindow(on); }))
                          .toggleStyle(ToggleStyle::checkbox)
                          .disabled(!keys->isShortcutEnabled(WindowsShortcut::closeWindow)));
    }
    // Blocks are keyed by the group's numeric value.
    return VStack(HAlign::leading, 6, std::move(block)).id(static_cast<int>(group));
  }

  View hanjaKeyRow() {
    const auto keys = content_.windowsKeys;
    // The first choice is no Hanja key, followed by the six non-shift modifier keys in hanjaKeys
    // order.
    std::vector<PickerOption<std::optional<ModifierKey>>> options{{std::nullopt, L10n::t(Key::hanjaKeyNone)}};
    for (const ModifierKey key : hanjaKeys) options.push_back({key, L10n::keyName(key)});
    std::vector<View> rows{
        HStack({
            heading(Key::hanjaKeyHeader),
            Spacer(),
            Picker<std::optional<ModifierKey>>(
                L10n::t(Key::hanjaKeyHeader),
                Binding<std::optional<ModifierKey>>([keys] { return keys->hanjaKey(); },
                                                    [keys](std::optional<ModifierKey> key) { keys->setHanjaKey(key); }),
                std::move(options))
                .labelsHidden()
                .accessibilityIdentifier("windowsKeys.hanjaKey")
                .frame({.width = hanjaKeyPickerWidth}),
        }),
        secondary(Key::hanjaKeyHint, TextStyle::caption),
    };
    // The conflict note is shown while the chosen key is also a tap rule's trigger. The controller
    // then gives the tap no Hanja key.
    if (keys->hanjaConflict())
      rows.push_back(Text(L10n::t(Key::hanjaKeyConflict)).font(TextStyle::caption).foreground(Color::orange));
    return VStack(HAlign::leading, 6, std::move(rows));
  }

  WindowsKeysCardContent content_;
};

}  // namespace

std::string excludedAppName(const platform::Workspace* workspace, const std::string& bundleID) {
  // With no workspace, or no installed app for the identifier, the identifier itself is the name.
  const auto path = workspace ? workspace->applicationPath(bundleID) : std::nullopt;
  if (!path) return bundleID;
  std::string location = *path;
  while (location.size() > 1 && location.back() == '/') location.pop_back();
  std::string name = std::filesystem::path(location).filename().string();
  // Every ".app" is erased, not only a suffix. "My.app.Tool.app" becomes "My.Tool.app" after the
  // first erase, and the search resumes at the same index and gives "My.Tool".
  for (std::size_t at = name.find(".app"); at != std::string::npos; at = name.find(".app", at)) name.erase(at, 4);
  return name;
}

// Wraps the content in the component so the card is used as an ordinary view.
View WindowsKeysCard(WindowsKeysCardContent content) { return component<WindowsKeysCardView>(std::move(content)); }

}  // namespace pommelbox
