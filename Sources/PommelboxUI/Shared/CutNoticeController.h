#pragma once
// The app's one notice panel, which the Windows keys, the battery, the
// device profiles and audio show their notices in: a dark rounded label
// centred near the bottom of the main screen, in front of every app without
// activating this one, letting clicks through to whatever lies below.
//
// Showing puts the text up at once (replacing the notice on screen,
// whatever state it is in: notices are never queued) and restarts the hide
// timer. When the time is up the panel fades out over 0.25 s, or goes at
// once when the user asked the system to reduce motion. A fade that a newer
// notice interrupted leaves that notice on screen.
//
// The panel is made with the first notice and reused for every later one.
// Main thread only. Made through create(): the hide timer holds the
// controller weakly.

#include <memory>
#include <string>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ScreenGeometry.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"

namespace platform {
class Screens;
class Timer;
class Window;
class WindowServer;
class Workspace;
}  // namespace platform

namespace pommelbox {

namespace CutNoticeLayout {

// The notice's lower edge above the bottom of the visible frame: above the
// Dock when it is at the bottom.
inline constexpr double bottomMargin = 80;

// A notice of `size`, centred horizontally in `visibleFrame` and
// `bottomMargin` above its bottom.
platform::ScreenRect frame(platform::ScreenSize size, const platform::ScreenRect& visibleFrame);

}  // namespace CutNoticeLayout

class CutNoticeController final : public CutNoticePresenting,
                                  public BatteryNoticePresenting,
                                  public std::enable_shared_from_this<CutNoticeController> {
 public:
  static constexpr double defaultDuration = 1.5;
  static constexpr double fadeDuration = 0.25;

  struct Dependencies {
    std::shared_ptr<platform::WindowServer> windows;
    std::shared_ptr<platform::Screens> screens;
    std::shared_ptr<platform::Workspace> workspace;  // the reduce-motion setting
    platform::WeakRunLoop mainLoop;                  // the hide timer's
  };

  static std::shared_ptr<CutNoticeController> create(Dependencies dependencies);

  CutNoticeController(platform::Passkey<CutNoticeController>, Dependencies dependencies);
  ~CutNoticeController() override;
  CutNoticeController(const CutNoticeController&) = delete;
  CutNoticeController& operator=(const CutNoticeController&) = delete;

  void show(const std::string& text) override;
  void show(const std::string& text, double seconds) override;

 private:
  void hide();

  Dependencies dependencies_;
  std::shared_ptr<platform::Window> panel_;
  std::shared_ptr<platform::Timer> hideTimer_;
};

}  // namespace pommelbox
