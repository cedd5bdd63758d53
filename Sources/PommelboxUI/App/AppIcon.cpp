#include "PommelboxUI/App/AppIcon.h"

#include <map>
#include <mutex>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Views/Bitmap.h"

namespace pommelbox::AppIcon {

std::shared_ptr<const platform::views::Bitmap> load(const std::string& folder) {
  const platform::Result<std::string> bytes = platform::files::readFile(platform::files::join(folder, fileName));
  if (!bytes) return nullptr;
  auto bitmap = platform::views::Bitmap::decodePng(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!bitmap) return nullptr;
  return std::make_shared<const platform::views::Bitmap>(std::move(*bitmap));
}

std::shared_ptr<const platform::views::Bitmap> bundled() {
  const std::optional<std::string> resources = platform::bundle::resourcePath();
  if (!resources) return nullptr;
  // Each About pane asks once, when it is made; the resources do not change
  // while the app runs, so a found icon is decoded once per folder.
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const platform::views::Bitmap>> found;
  const std::lock_guard guard(lock);
  if (const auto it = found.find(*resources); it != found.end()) return it->second;
  auto icon = load(*resources);
  if (icon) found.emplace(*resources, icon);
  return icon;
}

}  // namespace pommelbox::AppIcon
