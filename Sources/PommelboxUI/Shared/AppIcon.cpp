/*
 * Loads the app's icon from a resources folder and decodes it as PNG, returning null whenever the
 * folder, the file or the decoding fails.
 */
#include "PommelboxUI/Shared/AppIcon.h"

#include "Platform/Foundation/Files.h"
#include "Platform/Views/Bitmap.h"

namespace pommelbox::AppIcon {

std::shared_ptr<const platform::views::Bitmap> load(const std::string& folder) {
  const platform::Result<std::string> bytes = platform::files::readFile(platform::files::join(folder, fileName));
  if (!bytes) return nullptr;
  // The file's text bytes are copied into a byte vector, which is what the PNG decoder takes.
  auto bitmap = platform::views::Bitmap::decodePng(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!bitmap) return nullptr;
  return std::make_shared<const platform::views::Bitmap>(std::move(*bitmap));
}

std::shared_ptr<const platform::views::Bitmap> ofResources(const std::optional<std::string>& folder) {
  if (!folder) return nullptr;
  return load(*folder);
}

}  // namespace pommelbox::AppIcon
