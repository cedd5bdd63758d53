#pragma once
// The application's own icon, as the About pane shows it: "AppIcon.png" in
// the app's resources.

#include <memory>
#include <optional>
#include <string>

namespace platform::views {
struct Bitmap;
}

namespace pommelbox::AppIcon {

inline constexpr const char* fileName = "AppIcon.png";

// The icon in `folder`; null when the file is absent or is no PNG.
std::shared_ptr<const platform::views::Bitmap> load(const std::string& folder);
// The icon of the app's resources (PlatformServices::resourcesFolder());
// null when there is none (a build without resources). Read and decoded at
// each call: whoever shows it keeps it.
std::shared_ptr<const platform::views::Bitmap> ofResources(const std::optional<std::string>& resources);

}  // namespace pommelbox::AppIcon
