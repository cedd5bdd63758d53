#include "PommelboxCore/Pro/FinderMenuFile.h"

#include <algorithm>
#include <vector>

#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Unicode.h"

namespace pommelbox::FinderMenuFile {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string url(const std::string& applicationSupport) {
  return platform::files::join(platform::files::join(applicationSupport, "Pommelbox"), fileName);
}

std::string contents(const FinderMenuItems& disabled) {
  std::vector<std::string_view> names;
  for (FinderMenuItem item : disabled) names.push_back(toRaw(item));
  std::sort(names.begin(), names.end());
  std::string text;
  for (std::string_view name : names) {
    if (!text.empty()) text += '\n';
    text += name;
  }
  return text;
}

FinderMenuItems items(std::string_view content) {
  if (!platform::unicode::isValidUtf8(content)) return {};
  // Editors that save UTF-8 with a mark would otherwise hide the first line.
  if (content.starts_with(byteOrderMark)) content.remove_prefix(byteOrderMark.size());
  FinderMenuItems listed;
  for (std::string_view line : platform::unicode::lines(content)) {
    if (const std::optional<FinderMenuItem> item =
            fromRaw<FinderMenuItem>(platform::unicode::trimmingTabsAndSpaces(line))) {
      listed.insert(*item);
    }
  }
  return listed;
}

platform::Result<> write(const FinderMenuItems& disabled, const std::string& path) {
  if (platform::Result<> made = platform::files::createPrivateDirectories(platform::files::parentPath(path)); !made) {
    return made;
  }
  // Every launch writes the set once; most launches find it there already,
  // and a file left as it is costs no flush to the disk while the app starts.
  std::string text = contents(disabled);
  if (platform::files::readFile(path) == text) return {};
  // Nothing private in it: the usual mode of a file the system writes.
  return platform::files::writeAtomically(path, text, 0644);
}

FinderMenuItems read(const std::string& path) {
  const platform::Result<std::string> content = platform::files::readFile(path);
  if (!content) return {};
  return items(*content);
}

}  // namespace pommelbox::FinderMenuFile
