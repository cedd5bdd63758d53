/*
 * Lays out the rules card: a banner for a store problem if there is one, the rules in stored order
 * or an empty note, the Add button, a note on the guest key and the add-rule sheet. Each row is
 * built from the model's copy of its rule. Edits go straight back to the model by rule id, and the
 * model's change notice then rebuilds the pane. A store problem locks the editing controls. Each
 * control's accessibility identifier comes from the rule id through the static identifier helpers.
 */
#include "PommelboxUI/Switching/RulesPane.h"

#include <algorithm>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Switching/AddRuleView.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

// One entry of a source picker.
struct InputOption {
  std::string id;
  std::string name;
};

// Only NewerVersion has its own text; every other problem shows the corrupt-store message.
View storeProblemBanner(const SwitchingModel::StoreProblem& problem) {
  const Key message =
      problem.as<SwitchingModel::StoreProblem::NewerVersion>() ? Key::storeNewerVersion : Key::storeCorrupt;
  return HStack(VAlign::center, 8,
                {
                    Image("exclamationmark.triangle.fill"_symbol).foreground(Color::orange).accessibilityHidden(),
                    Text(L10n::t(message)).font(TextStyle::callout),
                })
      .padding(10)
      .frame({.maxWidth = infinity, .alignment = Alignment::leading})
      .background(RoundedRectangle(8, CornerStyle::continuous).fill(Color::orange.opacity(0.12)));
}

// One line that gives way with an ellipsis where the row is short of room
// (the window at its narrowest, a long trigger or source name); the
// tooltip explains it in full.
View warningLabel(SwitchingModel::RuleWarning warning, std::string identifier) {
  // Any warning other than needsAccessibility is shown as a system conflict.
  const bool access = warning == SwitchingModel::RuleWarning::needsAccessibility;
  return Label(L10n::t(access ? Key::ruleNeedsAccessibility : Key::ruleSystemConflict),
               "exclamationmark.triangle"_symbol)
      .font(TextStyle::caption)
      .foreground(Color::orange)
      .lineLimit(1)
      .help(L10n::t(access ? Key::statusAccessibility : Key::issueSystemShortcutConflict))
      .accessibilityIdentifier(std::move(identifier));
}

}  // namespace

RulesSection::RulesSection(std::shared_ptr<SwitchingModel> model) : model_(std::move(model)) { observe(*model_); }

// Every per-rule identifier extends this one; a rule with id r1, for example, gives rule.r1,
// rule.r1.sourceA and rule.r1.delete.
std::string RulesSection::rowIdentifier(const std::string& ruleID) { return "rule." + ruleID; }
std::string RulesSection::pickerIdentifier(const std::string& ruleID, bool first) {
  return rowIdentifier(ruleID) + (first ? ".sourceA" : ".sourceB");
}
std::string RulesSection::warningIdentifier(const std::string& ruleID) { return rowIdentifier(ruleID) + ".warning"; }
std::string RulesSection::starIdentifier(const std::string& ruleID) { return rowIdentifier(ruleID) + ".star"; }
std::string RulesSection::switchIdentifier(const std::string& ruleID) { return rowIdentifier(ruleID) + ".switch"; }
std::string RulesSection::deleteIdentifier(const std::string& ruleID) { return rowIdentifier(ruleID) + ".delete"; }

View RulesSection::body() {
  // The lock and the banner both come from storeProblem, so the banner shows exactly when editing
  // is off.
  const bool locked = model_->storeProblem().has_value();
  const auto& rules = model_->rules();
  std::vector<View> children;
  if (const auto& problem = model_->storeProblem()) children.push_back(storeProblemBanner(*problem));
  if (rules.empty()) {
    children.push_back(Text(L10n::t(Key::rulesEmpty)).foreground(Color::secondaryLabel).padding(Edges::vertical, 8));
  } else {
    std::vector<View> entries;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      // A divider goes above every row but the first. Each entry's view id is the rule id, so rows
      // are told apart by rule rather than by position.
      View entry = i == 0 ? row(rules[i]) : VStack(HAlign::center, 0, {Divider(), row(rules[i])});
      entries.push_back(entry.id(rules[i].id));
    }
    children.push_back(VStack(HAlign::center, 0, std::move(entries)).modifier(Card{0}));
  }
  children.push_back(Button(L10n::t(Key::rulesAdd),
                            [this] {
                              // This only raises the flag; the sheet is attached at every body and
                              // shows while the flag is set.
                              showingAddSheet_ = true;
                              invalidate();
                            })
                         .buttonStyle(PrimaryButtonStyle{})
                         .disabled(locked));
  // The guest-key note appears only when at least one rule exists.
  if (!rules.empty()) {
    children.push_back(
        Label(L10n::t(Key::rulesRemoteNote, L10n::shortcutName(SwitchingModel::guestKey)), "info.circle"_symbol)
            .font(TextStyle::callout)
            .foreground(Color::secondaryLabel)
            .fixedSize(false, true));
  }
  // A fresh add-rule sheet is requested with no preset trigger. Its close callback lowers the flag
  // and redraws.
  View sheet = component<AddRuleView>(model_, std::function<void()>([this] {
                                        showingAddSheet_ = false;
                                        invalidate();
                                      }),
                                      std::optional<Trigger>());
  return VStack(HAlign::leading, 20, std::move(children)).sheet(showingAddSheet_, sheet);
}

View RulesSection::row(const Rule& rule) {
  const bool locked = model_->storeProblem().has_value();
  std::vector<View> items{
      Text(L10n::triggerName(rule.trigger))
          .font(Font::system(13, FontWeight::medium))
          .lineLimit(1)
          .fixedSize()
          .padding(EdgeInsets{4, 10, 4, 10})
          .background(Capsule().fill(Color::primary.opacity(0.1))),
      sourcePicker(rule, rule.action.sourceA, rule.action.sourceB, true),
      Text("⇄").foreground(Color::secondaryLabel).fixedSize().layoutPriority(1),
      sourcePicker(rule, rule.action.sourceB, rule.action.sourceA, false),
  };
  // The warning depends on the trigger, whether the rule is enabled and switchOnPress; a rule with
  // no warning adds nothing here.
  if (const auto warning = model_->warning(rule.trigger, rule.enabled, rule.switchOnPress)) {
    items.push_back(warningLabel(*warning, warningIdentifier(rule.id)));
  }
  items.push_back(Spacer(4));
  // The row's icons say nothing in words but their tooltips: those are
  // what a screen reader reads.
  if (!model_->health(rule).isOK()) {
    // A rule the model judges unhealthy gets a broken mark beside its controls.
    items.push_back(Image("exclamationmark.triangle.fill"_symbol)
                        .foreground(Color::orange)
                        .help(L10n::t(Key::ruleBroken))
                        .accessibilityLabel(L10n::t(Key::ruleBroken)));
  }
  // The star is filled only for the rule whose id matches the model's guest primary. Pressing it
  // calls setGuestPrimary with this rule's id, and it is disabled for a disabled rule.
  const bool primary = model_->guestPrimaryRuleId() == rule.id;
  items.push_back(Button(Image(primary ? "star.fill"_symbol : "star"_symbol)
                             .foreground(primary ? Color::yellow : Color::secondaryLabel),
                         [model = model_, id = rule.id] { model->setGuestPrimary(id); })
                      .buttonStyle(BorderlessButtonStyle{})
                      .help(L10n::t(primary ? Key::ruleGuestPrimaryOn : Key::ruleGuestPrimary))
                      .accessibilityLabel(L10n::t(primary ? Key::ruleGuestPrimaryOn : Key::ruleGuestPrimary))
                      .disabled(locked || !rule.enabled)
                      .accessibilityIdentifier(starIdentifier(rule.id)));
  // A refused switch or delete needs nothing more: the model answers no
  // reason, only that nothing changed, and the redraw after the tap shows
  // the row as stored (the switch reads the row's copy of the rule).
  items.push_back(Toggle(L10n::triggerName(rule.trigger), Binding<bool>([enabled = rule.enabled] { return enabled; },
                                                                        [model = model_, id = rule.id](bool on) {
                                                                          (void)model->setRuleEnabled(id, on);
                                                                        }))
                      .toggleStyle(ToggleStyle::switchStyle)
                      .labelsHidden()
                      .disabled(locked)
                      .accessibilityIdentifier(switchIdentifier(rule.id)));
  // The delete takes effect on the tap with no confirmation, and its result is dropped, as with
  // the switch.
  items.push_back(Button(Image("trash"_symbol), [model = model_, id = rule.id] { (void)model->removeRule(id); })
                      .buttonStyle(BorderlessButtonStyle{})
                      .help(L10n::t(Key::ruleDelete))
                      .accessibilityLabel(L10n::t(Key::ruleDelete))
                      .disabled(locked)
                      .accessibilityIdentifier(deleteIdentifier(rule.id)));
  // A disabled rule is drawn at 0.55 opacity. Its pickers and delete stay usable unless the store
  // is locked.
  return HStack(VAlign::center, 10, std::move(items))
      .padding(EdgeInsets{8, 12, 8, 12})
      .opacity(rule.enabled ? 1 : 0.55)
      .accessibilityIdentifier(rowIdentifier(rule.id));
}

View RulesSection::sourcePicker(const Rule& rule, const InputSourceRef& current, const InputSourceRef& other,
                                bool isFirst) {
  // Each picker leaves out the source chosen on the other side; with sources X, Y and Z and B set
  // to Y, for example, picker A lists X and Z.
  std::vector<InputOption> options;
  for (const InputSourceInfo& s : model_->selectableSources()) {
    if (s.id != other.sourceId) options.push_back({s.id, s.name});
  }
  // The stored choice is always listed, also when its source is gone.
  if (std::none_of(options.begin(), options.end(), [&](const InputOption& o) { return o.id == current.sourceId; })) {
    // A stored source that is gone is added last, under its stored display name.
    options.push_back({current.sourceId, current.displayName});
  }
  std::vector<PickerOption<std::string>> items;
  for (InputOption& o : options) items.push_back({std::move(o.id), std::move(o.name)});

  // The handler captures copies, not this, and resolves the chosen id against the sources at the
  // time of the pick. An id no longer listed, such as a stored source that is gone, changes
  // nothing.
  auto choose = [model = model_, ruleID = rule.id, other, isFirst](std::string chosenID) {
    const auto sources = model->selectableSources();
    const auto chosen = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.id == chosenID; });
    if (chosen == sources.end()) return;
    const auto otherIt =
        std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.id == other.sourceId; });
    // If the other side's source is no longer listed, one is built from its stored id and display
    // name, so the update keeps that side as it was.
    const InputSourceInfo opposite =
        otherIt != sources.end() ? *otherIt : InputSourceInfo{other.sourceId, other.displayName, "", {}, true};
    // isFirst sets the argument order, so the chosen source always goes to the side this picker
    // edits.
    const SwitchingModel::EditResult result =
        isFirst ? model->updateSources(ruleID, *chosen, opposite) : model->updateSources(ruleID, opposite, *chosen);
    // A refused change: every view redraws and the picker shows the stored
    // source again.
    if (!result.as<SwitchingModel::EditResult::Added>()) model->objectWillChange().send();
  };
  // Read as the rule's trigger and which of its two sources it holds.
  std::string label =
      L10n::triggerName(rule.trigger) + ", " + L10n::t(isFirst ? Key::addRuleSourceA : Key::addRuleSourceB);
  // The getter returns the id captured at build time, so the picker shows the stored choice until
  // the model changes and the pane rebuilds.
  return Picker(std::move(label), Binding<std::string>([id = current.sourceId] { return id; }, std::move(choose)),
                std::move(items))
      .labelsHidden()
      .accessibilityIdentifier(pickerIdentifier(rule.id, isFirst))
      .frame({.minWidth = 130})
      .disabled(model_->storeProblem().has_value());
}

}  // namespace pommelbox
