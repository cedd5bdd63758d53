/*
 * Finder Sync principal that watches every folder from the root and gives Finder's contextual
 * menus up to four items. Items named in the user's switched-off file are left out. Titles come
 * from the first preferred language with a readable table and are loaded once, at construction.
 * menu records the kind of menu it built, and the actions read it later to choose between the
 * selection and the targeted folder. Every action turns its file URLs into paths and hands the app
 * a pommelbox: URL through the workspace, without activating it.
 */
#include "PommelboxFinder/PommelboxFinderSync.h"

#include <array>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/PreferredLanguages.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Views/Symbols.h"

namespace pommelbox {

namespace {

using platform::FinderMenuKind;
// NOLINTNEXTLINE(misc-unused-using-decls): the symbol literals below use it, unseen by clang-tidy 14
using platform::views::operator""_symbol;

// inContainerMenu false puts the item in the items menu only.
struct Item {
  const char* identifier;
  const char* titleKey;
  platform::views::SymbolName symbol;
  const char* action;
  bool inContainerMenu;
};

// In menu order.
const std::array<Item, 4>& items() {
  static const std::array<Item, 4> table{{
      {PommelboxFinderSync::newFolderItem, "menu.newFolder", "folder.badge.plus"_symbol, "newFolder:", false},
      {PommelboxFinderSync::newTextFileItem, "menu.newTextFile", "doc.badge.plus"_symbol, "newTextFile:", true},
      {PommelboxFinderSync::copyPathItem, "menu.copyPath", "doc.on.doc"_symbol, "copyPath:", true},
      {PommelboxFinderSync::openTerminalItem, "menu.openTerminal", "terminal"_symbol, "openTerminal:", true},
  }};
  return table;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr const char* scheme = "pommelbox";
// Relative to the user's home; disabledItems joins the two.
constexpr const char* switchedOffFile = "Library/Application Support/Pommelbox/finder-menu";

// A language's table, when it has one that reads.
std::optional<platform::strings_file::Table> table(const std::string& folder, const std::string& language) {
  // For example: "<folder>/ko.lproj/Localizable.strings".
  const std::string path = platform::files::join(folder, language + ".lproj/Localizable.strings");
  // A table that cannot be read or does not parse is passed over, as if
  // the language had none.
  const platform::Result<std::string> contents = platform::files::readFile(path);
  if (!contents) return std::nullopt;
  platform::Result<platform::strings_file::Table> parsed = platform::strings_file::parse(*contents);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// "ko-KR" is looked for as itself, then as "ko".
platform::strings_file::Table titles(const std::string& folder, const std::vector<std::string>& languages) {
  for (const std::string& language : languages) {
    // Shortens the tag at its last dash until it is empty; "zh-Hant-TW" tries "zh-Hant-TW", then
    // "zh-Hant", then "zh".
    for (std::string candidate = language; !candidate.empty();) {
      if (auto found = table(folder, candidate)) return std::move(*found);
      const std::size_t dash = candidate.rfind('-');
      candidate.resize(dash == std::string::npos ? 0 : dash);
    }
  }
  // When no preferred language has a table, English is used; without that the table is empty and
  // menu shows the title keys.
  return table(folder, "en").value_or(platform::strings_file::Table{});
}

// The local path of a file URL: absolute, decoded, without a trailing
// slash ("/" stays).
std::optional<std::string> pathOf(const std::string& url) {
  const std::optional<platform::UrlComponents> parts = platform::UrlComponents::parse(url);
  if (!parts) return std::nullopt;
  return platform::filePath(*parts);
}

}  // namespace

// The passkey keeps construction inside make, so the object is always owned by a shared_ptr; the
// weak target given to menu items relies on that.
std::shared_ptr<PommelboxFinderSync> PommelboxFinderSync::make(
    std::shared_ptr<platform::FinderSyncController> controller, Dependencies dependencies) {
  return std::make_shared<PommelboxFinderSync>(platform::Passkey<PommelboxFinderSync>{}, std::move(controller),
                                               std::move(dependencies));
}

PommelboxFinderSync::PommelboxFinderSync(platform::Passkey<PommelboxFinderSync>,
                                         std::shared_ptr<platform::FinderSyncController> controller,
                                         Dependencies dependencies)
    : FinderSync(std::move(controller)),
      dependencies_(std::move(dependencies)),
      titles_(titles(dependencies_.resourceFolder, dependencies_.preferredLanguages)) {
  // The root folder puts the menu in every folder.
  this->controller().setDirectoryURLs({"file:///"});
}

std::optional<platform::Menu> PommelboxFinderSync::menu(FinderMenuKind kind) {
  // No other menu kind gets items.
  if (kind != FinderMenuKind::contextualMenuForItems && kind != FinderMenuKind::contextualMenuForContainer) {
    return std::nullopt;
  }
  // Kept for the actions, which run after the menu was built.
  lastMenuKind_ = kind;
  platform::Menu menu;
  // The file is read each time a menu is built, so a change shows up in the next menu.
  const std::set<std::string> disabled = disabledItems();
  for (const Item& item : items()) {
    if (!item.inContainerMenu && kind != FinderMenuKind::contextualMenuForItems) continue;
    if (disabled.contains(item.identifier)) continue;
    // A title missing from the table shows its key instead.
    const auto title = titles_.find(std::string_view(item.titleKey));
    menu.items.push_back(platform::MenuItem{
        .title = title != titles_.end() ? title->second : item.titleKey,
        .action = item.action,
        .keyEquivalent = "",
        .enabled = true,
        .target = weak_from_this(),
        .image = platform::systemSymbolImage(item.symbol.name),
    });
  }
  // With every item switched off, no menu is shown at all.
  if (menu.items.empty()) return std::nullopt;
  return menu;
}

std::set<std::string> PommelboxFinderSync::disabledItems() const {
  // A missing userHome function counts as no home.
  const std::optional<std::string> home = dependencies_.userHome ? dependencies_.userHome() : std::nullopt;
  // Never read relative to wherever the host happens to run.
  if (!home || !home->starts_with('/')) return {};
  // A file that cannot be read hides nothing.
  const platform::Result<std::string> contents =
      platform::files::readFile(platform::files::join(*home, switchedOffFile));
  if (!contents) return {};
  return listedItems(*contents);
}

std::set<std::string> PommelboxFinderSync::listedItems(std::string_view contents) {
  // Contents that are not valid UTF-8 hide nothing.
  if (!platform::unicode::isValidUtf8(contents)) return {};
  // The app skips a mark an editor left, so both read one set from a file.
  if (contents.starts_with(byteOrderMark)) contents.remove_prefix(byteOrderMark.size());
  std::set<std::string> listed;
  // Each line, trimmed of tabs and spaces, names one item identifier; blank lines are skipped and
  // duplicates merge in the set.
  for (const std::string_view line : platform::unicode::lines(contents)) {
    const std::string_view trimmed = platform::unicode::trimmingTabsAndSpaces(line);
    if (!trimmed.empty()) listed.emplace(trimmed);
  }
  return listed;
}

void PommelboxFinderSync::performAction(const std::string& action, const platform::MenuItem& /*sender*/) {
  if (action == "newFolder:") {
    newFolder();
  } else if (action == "newTextFile:") {
    newTextFile();
  } else if (action == "copyPath:") {
    copyPath();
  } else if (action == "openTerminal:") {
    openTerminal();
  }
}

void PommelboxFinderSync::newTextFile() { request("txt"); }

void PommelboxFinderSync::newFolder() { request("folder"); }

// The selected items take precedence, else the targeted folder; with neither, nothing is sent.
// Each path becomes its own "path" query item.
void PommelboxFinderSync::copyPath() {
  std::vector<std::string> paths;
  if (std::optional<std::vector<std::string>> selected = selectedPaths()) {
    paths = std::move(*selected);
  } else if (std::optional<std::string> target = targetedPath()) {
    paths.push_back(std::move(*target));
  } else {
    return;
  }
  std::vector<platform::QueryItem> query;
  query.reserve(paths.size());
  for (std::string& path : paths) query.push_back({"path", std::move(path)});
  send("copypath", query);
}

void PommelboxFinderSync::openTerminal() {
  std::optional<std::string> path;
  if (std::optional<std::vector<std::string>> selected = selectedPaths()) {
    // With several items selected, only the first one is used.
    path = std::move(selected->front());
  } else {
    path = targetedPath();
  }
  if (path) send("terminal", {{"path", std::move(*path)}});
}

std::optional<std::string> PommelboxFinderSync::targetDirectory() const {
  if (std::optional<std::vector<std::string>> selected = selectedPaths()) {
    // A new file goes next to the first selected item, in its parent folder.
    return platform::files::parentPath(selected->front());
  }
  return targetedPath();
}

void PommelboxFinderSync::request(std::string_view kind) {
  const std::optional<std::string> folder = targetDirectory();
  if (!folder) return;
  send("newfile", {{"dir", *folder}, {"kind", std::string(kind)}});
}

std::optional<std::vector<std::string>> PommelboxFinderSync::selectedPaths() const {
  // The selection counts only after an items menu; after a container menu the targeted folder is
  // used.
  if (lastMenuKind_ != FinderMenuKind::contextualMenuForItems) return std::nullopt;
  std::vector<std::string> paths;
  for (const std::string& url : controller().selectedItemURLs()) {
    if (std::optional<std::string> path = pathOf(url)) paths.push_back(std::move(*path));
  }
  // URLs that yield no path are dropped; when none is left, the caller falls back to the targeted
  // folder.
  if (paths.empty()) return std::nullopt;
  return paths;
}

std::optional<std::string> PommelboxFinderSync::targetedPath() const {
  const std::optional<std::string> url = controller().targetedURL();
  if (!url) return std::nullopt;
  return pathOf(*url);
}

void PommelboxFinderSync::send(std::string_view host, const std::vector<platform::QueryItem>& items) const {
  platform::UrlComponents url;
  url.scheme = scheme;
  url.host = std::string(host);
  url.queryItems = items;
  const std::optional<std::string> text = url.string();
  // When the URL cannot be built or there is no workspace, the action does nothing.
  if (!text || !dependencies_.workspace) return;
  // Handed over in the background, never awaited: the app answers nothing.
  dependencies_.workspace->open(*text, platform::OpenConfiguration{.activates = false});
}

}  // namespace pommelbox

// The host makes the principal object through this (FinderSync.h): the
// extension's real surroundings, the user database and the user's languages.
extern "C" [[gnu::visibility("default")]] void PommelboxFinderSyncPrincipal(
    const platform::FinderSyncContext& context, std::shared_ptr<platform::FinderSync>& principal) {
  // Without a controller the principal is left unchanged.
  if (!context.controller) return;
  // A throw during construction leaves the principal empty instead of passing the exception to the
  // host.
  try {
    principal = pommelbox::PommelboxFinderSync::make(
        context.controller, {.userHome = platform::paths::userDatabaseHome,
                             .workspace = context.workspace,
                             .resourceFolder = platform::files::join(context.bundlePath, "Contents/Resources"),
                             .preferredLanguages = platform::preferredLanguages()});
  } catch (...) {
    // The file manager goes on without the extension.
    principal.reset();
  }
}
