#pragma once
// The user's choices for the desktop cat: whether it is on, its badge, its
// hiding during focus dimming, the hourly chime, its size and where its
// panel was last placed. The settings are read once from the defaults at
// creation; every setter assigns and then writes its key, on every call, and
// the cat's observers hear a repeated value too (a menu re-choosing the same
// size still re-lays the panel out).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Cat/CatGeometry.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

// The cat panel's side in points; the raw value is what the defaults store.
enum class CatSize : std::int64_t { tiny = 64, small = 90, normal = 128, large = 180 };

inline constexpr std::array<CatSize, 4> allCatSizes{CatSize::tiny, CatSize::small, CatSize::normal, CatSize::large};

constexpr std::int64_t rawValue(CatSize size) { return static_cast<std::int64_t>(size); }
// Width and height of the cat's panel.
constexpr double points(CatSize size) { return static_cast<double>(rawValue(size)); }
// A size only for 64, 90, 128 and 180.
std::optional<CatSize> catSizeFromRaw(std::int64_t raw);

class CatSettings : public platform::ObservableObject {
 public:
  static constexpr const char* enabledKey = "cat.enabled";
  static constexpr const char* showBadgeKey = "cat.showBadge";
  static constexpr const char* hideDuringFocusKey = "cat.hideDuringFocus";
  static constexpr const char* hourlyChimeKey = "cat.hourlyChime";
  static constexpr const char* sizeKey = "cat.size";
  static constexpr const char* xKey = "cat.x";
  static constexpr const char* yKey = "cat.y";

  // Reads; writes nothing.
  explicit CatSettings(std::shared_ptr<platform::DefaultsDomain> defaults);

  // Keeps nothing: over a throw-away in-memory domain of its own, so every
  // call starts from the defaults.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<CatSettings> ephemeral();

  platform::Setting<bool> enabled;
  platform::Setting<bool> showBadge;
  platform::Setting<bool> hideDuringFocus;
  platform::Setting<bool> hourlyChime;
  platform::Setting<CatSize> catSize;

  void setEnabled(bool on);
  void setShowBadge(bool show);
  void setHideDuringFocus(bool hide);
  void setHourlyChime(bool chime);
  void setCatSize(CatSize size);

  // The panel's bottom-left corner in global screen points (y up), one
  // coordinate per key: any stored value reads as the defaults read a real
  // (a text that is no number is 0), a missing key as none. The origin
  // announces nothing: the panel is where it was put.
  platform::Setting<std::optional<double>> originX;
  platform::Setting<std::optional<double>> originY;

  // The origin as last saved; none when a coordinate is missing or not finite.
  std::optional<CatPoint> savedOrigin() const;
  // A point with a non-finite coordinate is ignored, keeping what is stored.
  void saveOrigin(CatPoint origin);
  void clearOrigin();
};

}  // namespace pommelbox
