/*
 * Builds the search card's view from the shared search service and settings, and observes both
 * from construction. Each control's action captures the service or settings and writes to them
 * directly; the enable switch also asks the service to refresh. The ignored and included folder
 * lists come from one builder, whose add button runs the chooser and passes on the single folder
 * picked.
 */
#include "PommelboxUI/Search/SearchCard.h"

#include <utility>

#include "Platform/Views/Views.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Search/LiveFullDiskAccess.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "PommelboxUI/Search/SearchViewModel.h"
#include "PommelboxUI/Shared/ConfirmingSwitch.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

SearchCard::SearchCard(std::shared_ptr<SearchService> search, std::shared_ptr<SearchSettings> settings,
                       Services services)
    : search_(std::move(search)), settings_(std::move(settings)), services_(std::move(services)) {
  observe(*search_);
  observe(*settings_);
}

void SearchCard::chooseFolder(const std::function<void(const std::string&)>& completion) {
  // With no chooser nothing happens, and completion is never called.
  if (!services_.choose) return;
  const auto chosen =
      services_.choose({.canChooseFiles = false, .canChooseDirectories = true, .allowsMultipleSelection = false});
  if (!chosen.empty()) completion(chosen.front());
}

View SearchCard::pathList(std::string title, const std::vector<std::string>& paths,
                          std::function<void(const std::string&)> add, std::function<void(const std::string&)> remove,
                          std::optional<std::string> note) {
  // Stacks the title, the optional note, one row per path and then the add button, 4 points apart.
  std::vector<View> items{Text(std::move(title)).fontWeight(FontWeight::semibold)};
  if (note) items.push_back(Text(*note).font(TextStyle::caption).foreground(Color::secondaryLabel));
  // Each path is its own key, so two equal paths would share one identity.
  items.push_back(ForEach(
      paths, [](const std::string& path) { return path; },
      [remove](const std::string& path) {
        return HStack(VAlign::center, {
                                          Text(path).lineLimit(1).truncationMode(TruncationMode::middle),
                                          Spacer(),
                                          Button(L10n::t(Key::searchRemove), [remove, path] { remove(path); })
                                              .buttonStyle(SecondaryButtonStyle{}),
                                      });
      }));
  items.push_back(
      Button(L10n::t(Key::searchAdd), [this, add] { chooseFolder(add); }).buttonStyle(SecondaryButtonStyle{}));
  return VStack(HAlign::leading, 4, std::move(items));
}

View SearchCard::body() {
  // Local copies of the shared pointers let the actions keep the service and settings alive
  // without capturing the card.
  const auto search = search_;
  const auto settings = settings_;
  // The time is read once per body, so the "updated …" line is as of the last rebuild. With no
  // clock it is 0.
  const double now = services_.now ? services_.now() : 0;
  std::vector<View> controls{
      component<ConfirmingSwitch>(
          Key::searchEnable, [settings] { return settings->enabled(); },
          [settings, search](bool on) {
            // The setting is written first, so the refresh that follows runs with the switch's new
            // value.
            settings->setEnabled(on);
            search->refresh();
          },
          ConfirmingSwitch::Question{Key::searchEnableConfirmTitle, Key::searchEnableConfirmBody,
                                     Key::searchEnableConfirmCancel, Key::searchEnableConfirmButton}),
      Text(SearchStatusText::line(search->state(), search->lastUpdated(), now, services_.locale))
          .font(TextStyle::callout)
          .foreground(Color::secondaryLabel),
  };
  // The privacy button appears only in the NeedsPermission state. It holds its own copy of the
  // workspace pointer and does nothing when none was given.
  if (search->state().is<SearchState::NeedsPermission>()) {
    controls.push_back(Button(L10n::t(Key::searchOpenPrivacy), [workspace = services_.workspace] {
                         if (workspace) openFullDiskAccessSettings(*workspace);
                       }).buttonStyle(SecondaryButtonStyle{}));
  }
  controls.push_back(Divider());
  controls.push_back(HStack(
      VAlign::center,
      {
          Text(L10n::t(Key::searchRoot)),
          Text(settings->root()).foreground(Color::secondaryLabel).lineLimit(1).truncationMode(TruncationMode::middle),
          Spacer(),
          Button(L10n::t(Key::searchChoose),
                 [this] { chooseFolder([settings = settings_](const std::string& path) { settings->setRoot(path); }); })
              .buttonStyle(SecondaryButtonStyle{}),
      }));
  std::string defaults;
  // Joins the default ignore paths with ", ", for example "/a" and "/b" give "/a, /b"; an empty
  // list gives an empty note argument.
  for (const std::string& path : search_defaults::ignore()) defaults += (defaults.empty() ? "" : ", ") + path;
  // Only the user's extra ignored folders can be edited here; the built-in defaults appear only in
  // the note.
  controls.push_back(pathList(
      L10n::t(Key::searchIgnoreHeader), settings->extraIgnore(),
      [settings](const std::string& path) { settings->addIgnore(path); },
      [settings](const std::string& path) { settings->removeIgnore(path); },
      L10n::t(Key::searchDefaultIgnoreNote, defaults)));
  controls.push_back(pathList(
      L10n::t(Key::searchIncludeHeader), settings->include(),
      [settings](const std::string& path) { settings->addInclude(path); },
      [settings](const std::string& path) { settings->removeInclude(path); }, std::nullopt));
  // Rebuild and clear go straight to the service; the card keeps no state about them.
  controls.push_back(HStack(
      VAlign::center,
      {
          Button(L10n::t(Key::searchRebuild), [search] { search->rebuild(); }).buttonStyle(SecondaryButtonStyle{}),
          Button(L10n::t(Key::searchClear), [search] { search->clearIndex(); }).buttonStyle(SecondaryButtonStyle{}),
      }));
  controls.push_back(Text(L10n::t(Key::searchClearDesc)).font(TextStyle::callout).foreground(Color::secondaryLabel));

  return FeatureCard("magnifyingglass"_symbol, L10n::t(Key::searchCardTitle), L10n::t(Key::searchCardDesc),
                     VStack(HAlign::leading, 10, std::move(controls)));
}

}  // namespace pommelbox
