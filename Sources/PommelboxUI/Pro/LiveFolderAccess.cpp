/*
 * Runs a caller's body inside the security scope of a folder grant when the app is sandboxed, and
 * plainly otherwise. perform looks first for a stored bookmark that covers the folder
 * (grantedRoot), then asks the user (askUser), and brackets the body with startAccessing and
 * stopAccessing on the granted root. The stored list is the only state shared between calls:
 * grants() reads it from the defaults on every call and store() writes it back whole.
 */
#include "PommelboxUI/Pro/LiveFolderAccess.h"

#include <stdexcept>

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Privacy/SecurityScopedBookmarks.h"
#include "PommelboxCore/Pro/FolderGrant.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

namespace {

using platform::PlistValue;

const platform::Logger& folderAccessLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "finder"};
  return logger;
}

}  // namespace

std::shared_ptr<LiveFolderAccess> LiveFolderAccess::create(Dependencies dependencies) {
  return std::make_shared<LiveFolderAccess>(platform::Passkey<LiveFolderAccess>{}, std::move(dependencies));
}

LiveFolderAccess::LiveFolderAccess(platform::Passkey<LiveFolderAccess>, Dependencies dependencies)
    : deps_(std::move(dependencies)) {
  // Checked once here, so every later method may dereference these three; activateApp and
  // accountHome stay optional.
  if (!deps_.defaults || !deps_.bookmarks || !deps_.openPanel)
    throw std::invalid_argument("LiveFolderAccess needs its defaults, bookmarks and open panel");
}

bool LiveFolderAccess::perform(const std::string& folder, const std::function<void()>& body) {
  if (!deps_.sandboxed) {
    body();
    return true;
  }
  // The root is the granted folder's own path, which may lie above the folder asked for, and it is
  // what the scope is started on.
  auto root = grantedRoot(folder);
  if (!root) root = askUser(folder);
  if (!root) return false;
  // The body runs even when starting the scope answers false, and only a scope that was started is
  // stopped, so starts and stops stay paired.
  const bool accessing = deps_.bookmarks->startAccessing(*root);
  body();
  if (accessing) deps_.bookmarks->stopAccessing(*root);
  return true;
}

LiveFolderAccess::Grants LiveFolderAccess::grants() const {
  const auto stored = deps_.defaults->object(bookmarksKey);
  const PlistValue::Array* list = stored ? stored->array() : nullptr;
  if (list == nullptr) return {};
  Grants grants;
  for (const PlistValue& entry : *list) {
    const PlistValue::Data* data = entry.data();
    // A single entry that is not data discards the whole list, so a mixed list counts as no grants
    // at all.
    if (data == nullptr) return {};
    grants.push_back(*data);
  }
  return grants;
}

void LiveFolderAccess::store(const Grants& grants) const {
  PlistValue::Array list;
  for (const auto& data : grants) list.emplace_back(data);
  // A failed write is only logged; the caller's work still goes ahead this time.
  if (!deps_.defaults->set(bookmarksKey, PlistValue(std::move(list))))
    folderAccessLog().error("the folder grants could not be stored");
}

std::optional<std::string> LiveFolderAccess::grantedRoot(const std::string& folder) const {
  Grants list = grants();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto resolved = deps_.bookmarks->resolve(list[i]);
    if (!resolved || !FolderGrant::covers(resolved->path, folder)) continue;
    // The refreshed bookmark replaces the old one at index i, and the whole list is written back
    // with the other entries unchanged; when create fails nothing is written.
    if (resolved->isStale) {
      if (auto fresh = deps_.bookmarks->create(resolved->path)) {
        list[i] = std::move(*fresh);
        store(list);
      }
    }
    return resolved->path;
  }
  return std::nullopt;
}

std::optional<std::string> LiveFolderAccess::askUser(const std::string& folder) const {
  if (deps_.activateApp) deps_.activateApp();
  const auto chosen = deps_.openPanel->runModal({
      .canChooseFiles = false,
      .canChooseDirectories = true,
      .allowsMultipleSelection = false,
      .directory = deps_.accountHome.value_or(folder),
      .message = L10n::t(L10n::Key::newFileAccessMessage),
      .prompt = L10n::t(L10n::Key::newFileAccessButton),
  });
  if (chosen.empty() || !FolderGrant::covers(chosen.front(), folder)) return std::nullopt;
  auto data = deps_.bookmarks->create(chosen.front());
  if (!data) return std::nullopt;
  // The list is read again and the new grant is appended last, so it wins only for folders that no
  // earlier grant covers.
  Grants list = grants();
  list.push_back(std::move(*data));
  store(list);
  return chosen.front();
}

}  // namespace pommelbox
