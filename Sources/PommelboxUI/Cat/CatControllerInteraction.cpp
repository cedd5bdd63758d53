// What the cat does with the pointer (click-through and gaze), its badges
// and hourly chime, and its context menu with the size change.

#include <algorithm>
#include <cmath>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Cat/CatChime.h"
#include "PommelboxCore/Cat/CatGaze.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Cat/CatSpriteLibrary.h"
#include "PommelboxUI/Cat/PetView.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

namespace {

// Alpha threshold passed to the mask test that decides whether the pointer is over the cat.
constexpr std::uint8_t alphaThreshold = 40;
constexpr double gazeDeadZone = 40;
// Seconds since the last mouse move after which the cat stops following the pointer with its eyes.
constexpr double gazeTimeout = 4;
constexpr std::size_t inputBadgeLength = 8;  // characters
constexpr double inputBadgeDuration = 2.5;
constexpr double chimeBadgeDuration = 4.5;
// Tolerance passed to CatChime::isOnTime, with both times in seconds of the wall clock, for how
// late a firing may be and still show the badge.
constexpr double chimePunctuality = 90;

}  // namespace

// MARK: Pointer

void CatController::updateHitTesting() {
  // Runs at each pointer poll: gaze is updated first, then click-through is decided.
  updateGaze();
  if (dragging_) {
    // With no button held no drag can be under way.
    if (d_.pointer->pressedMouseButtons() != 0) return;
    dragging_ = false;
  }
  // While the menu is open, the panel's mouse handling is left as it is.
  if (menuOpen_ || !panel_ || !petView_) return;
  const platform::ScreenPoint pointer = d_.pointer->mouseLocation();
  // The pointer is converted to panel coordinates. The sprite's alpha mask decides the hit when
  // there is one, and the fixed hit shape otherwise, so the panel takes clicks only over the cat.
  const CatPoint p{pointer.x - panel_->frame().x, pointer.y - panel_->frame().y};
  const CatViewSize size{petView_->size().width, petView_->size().height};
  const bool inside =
      petView_->mask != nullptr ? petView_->mask->contains(p, size, alphaThreshold) : CatHitShape::contains(p, size);
  panel_->setIgnoresMouseEvents(!inside);
}

void CatController::updateGaze() {
  if (!library_ || !panel_) return;
  const double quiet =
      d_.events->secondsSinceLastEvent(platform::EventSourceStateID::combinedSession, platform::EventType::mouseMoved);
  // Gaze applies only while the idle clip plays unfrozen in the sitting pose and the mouse moved
  // within gazeTimeout seconds. A frame is redrawn only when the gaze frame changes or is cleared.
  if (currentClip_ == "idle" && !frozen_ && behavior_.pose() == CatPose::sitting && quiet < gazeTimeout) {
    const CatRect frame = panel_->frame();
    const int g = CatGaze::frame({frame.midX(), frame.midY()}, d_.pointer->mouseLocation(), gazeDeadZone);
    if (gazeFrame_ != g) {
      gazeFrame_ = g;
      showFrame();
    }
  } else if (gazeFrame_) {
    gazeFrame_.reset();
    showFrame();
  }
}

// MARK: Badges

void CatController::updateInputLanguage(const std::string& label) {
  // Keeps at most inputBadgeLength graphemes of the label and holds the badge for
  // inputBadgeDuration seconds of uptime.
  inputBadge_ = std::string(platform::unicode::graphemePrefix(label, inputBadgeLength));
  badgeUntil_ = d_.uptime() + inputBadgeDuration;
  refreshBadge();
}

void CatController::showBadge(const std::string& text) {
  if (petView_) {
    petView_->badge = text;
    petView_->setNeedsDisplay();
  }
  badgeVisible_ = true;
}

void CatController::refreshBadge() {
  const double now = d_.uptime();
  // The chime badge outranks the input-language badge while both are live. When neither is live,
  // the badge is cleared once, and badgeVisible_ spares later ticks from repeating the redraw.
  if (timeBadgeUntil_ > now && !timeBadge_.empty()) {
    showBadge(timeBadge_);
  } else if (badgeUntil_ > now && !inputBadge_.empty()) {
    showBadge(inputBadge_);
  } else if (badgeVisible_) {
    if (petView_) {
      petView_->badge.reset();
      petView_->setNeedsDisplay();
    }
    badgeVisible_ = false;
  }
}

// MARK: Chime

void CatController::scheduleChime() {
  // Replaces any pending chime timer with one aimed at the next top of the hour on the wall clock;
  // a target already past gives a zero delay.
  if (chimeTimer_) chimeTimer_->invalidate();
  const double now = d_.now();
  const platform::Calendar calendar = d_.calendar ? d_.calendar() : platform::Calendar::current();
  chimeTarget_ = CatChime::nextTopOfHour(now, calendar);
  // A run-loop timer counts uptime; the hour is on the wall clock, so the
  // clock and zone observers aim it again when the two drift apart.
  chimeTimer_ = once(std::max(0.0, chimeTarget_ - now), "chime", &CatController::chimeFired);
  chimeTimer_->setTolerance(1);
}

void CatController::replanChime() {
  // Only a scheduled chime is re-aimed; while the cat is hidden, stopTimers has cleared
  // chimeTimer_, and updateVisibility schedules a fresh chime when the cat shows again.
  if (chimeTimer_) scheduleChime();
}

void CatController::chimeFired() {
  const double now = d_.now();
  const double target = chimeTarget_;
  // The next chime is scheduled before any check, so a skipped badge does not end the hourly
  // cycle. The badge is skipped when the chime setting is off, the cat is hidden, dragged or has
  // its menu open, or the firing is too far from its target.
  scheduleChime();
  if (!settings_->hourlyChime() || !visible() || dragging_ || menuOpen_ ||
      !CatChime::isOnTime(now, target, chimePunctuality))
    return;
  const platform::Calendar calendar = d_.calendar ? d_.calendar() : platform::Calendar::current();
  // The label shows the target hour, not the firing time, in the given or current locale and the
  // calendar's time zone.
  timeBadge_ = CatChime::label(target, d_.locale.empty() ? platform::localeformat::currentLocale() : d_.locale,
                               calendar.timeZone());
  timeBadgeUntil_ = d_.uptime() + chimeBadgeDuration;
  // A sleeping, unfrozen sprite cat whose library has sleep_alert plays that clip once and then a
  // looping sleep segment.
  if (library_ && library_->manifest().clip("sleep_alert") != nullptr && behavior_.pose() == CatPose::sleeping &&
      !frozen_) {
    segments_ = {CatSegment{"sleep_alert", CatSegment::all, false}, CatSegment{"sleep", {4, 5}, true}};
    segmentsStart_ = d_.uptime();
    showFrame();
  }
  refreshBadge();
}

// MARK: Menu and size

void CatController::showMenu(const platform::Window::MouseEvent& event) {
  if (!petView_ || !panel_) return;
  using platform::MenuItem;
  // Builds an item with a localised title, an action string and a tag, and no modifier keys.
  const auto item = [](L10n::Key key, std::string action, std::int64_t tag = 0) {
    MenuItem i;
    i.title = L10n::t(key);
    i.action = std::move(action);
    i.keyEquivalentModifiers = 0;
    i.tag = tag;
    return i;
  };
  platform::Menu sizes;
  const std::pair<CatSize, L10n::Key> sizeTitles[] = {{CatSize::tiny, L10n::Key::catSizeTiny},
                                                      {CatSize::small, L10n::Key::catSizeSmall},
                                                      {CatSize::normal, L10n::Key::catSizeNormal},
                                                      {CatSize::large, L10n::Key::catSizeLarge}};
  for (const auto& [size, key] : sizeTitles) {
    // Each size item carries the size's raw value as its tag, and the current size is checked;
    // menuSize converts the tag back.
    MenuItem i = item(key, "menuSize:", rawValue(size));
    i.checked = settings_->catSize() == size;
    sizes.items.push_back(std::move(i));
  }
  platform::Menu menu;
  menu.items.push_back(item(L10n::Key::catMenuFeed, "menuFeed"));
  menu.items.push_back(item(L10n::Key::catMenuPet, "menuPet"));
  menu.items.push_back(MenuItem::separator());
  menu.items.push_back(
      item(keepingAwake_ ? L10n::Key::catMenuKeepAwakeOff : L10n::Key::catMenuKeepAwakeOn, "menuAwake"));
  // The focus toggle is offered only when focus does not already hide the cat.
  if (!settings_->hideDuringFocus())
    menu.items.push_back(item(focusActive_ ? L10n::Key::catMenuFocusOff : L10n::Key::catMenuFocusOn, "menuFocus"));
  menu.items.push_back(MenuItem::separator());
  MenuItem sizeItem = item(L10n::Key::catMenuSize, "");
  sizeItem.submenu = std::make_shared<const platform::Menu>(std::move(sizes));
  menu.items.push_back(std::move(sizeItem));
  menu.items.push_back(item(L10n::Key::catMenuSettings, "menuSettings"));
  menu.items.push_back(item(L10n::Key::catMenuHide, "menuHide"));

  // The menu runs the main loop; the cat may be stopped meanwhile.
  const auto self = shared_from_this();
  // The panel is held locally because popUpContextMenu runs the main loop, and stop may reset
  // panel_ before it returns.
  const auto panel = panel_;
  // menuOpen_ pauses walking, roaming, click-through changes and the chime while the menu tracks.
  menuOpen_ = true;
  const std::optional<MenuItem> chosen = d_.windows->popUpContextMenu(menu, *panel, event.location);
  menuOpen_ = false;
  // Click-through is recomputed at once, since polling skipped it while the menu was open.
  updateHitTesting();
  if (!chosen) return;
  const std::string& action = chosen->action;
  // Dispatches on the chosen item's action string; keep-awake, focus and settings go to the app's
  // callbacks, and only when those are set.
  if (action == "menuFeed") {
    feed();
  } else if (action == "menuPet") {
    pet();
  } else if (action == "menuAwake") {
    if (actions_.toggleKeepAwake) actions_.toggleKeepAwake();
  } else if (action == "menuFocus") {
    if (actions_.toggleFocus) actions_.toggleFocus();
  } else if (action == "menuSize:") {
    menuSize(chosen->tag);
  } else if (action == "menuSettings") {
    if (actions_.openSettings) actions_.openSettings();
  } else if (action == "menuHide") {
    menuHide();
  }
}

void CatController::menuHide() {
  settings_->setEnabled(false);
  updateVisibility();
}

void CatController::menuSize(std::int64_t tag) {
  const std::optional<CatSize> size = catSizeFromRaw(tag);
  // An unknown tag leaves the size unchanged.
  if (!size) return;
  settings_->setCatSize(*size);
  applySize();
}

void CatController::applySize() {
  if (!panel_ || !petView_) return;
  const CatRect old = panel_->frame();
  const double side = points(settings_->catSize());
  const double height = panelHeight(side);
  // The cat grows and shrinks about the middle of its bottom edge.
  panel_->setFrame({old.midX() - side / 2, old.minY(), side, height});
  petView_->setSize({side, height});
  clampPosition();
  settings_->saveOrigin({panel_->frame().x, panel_->frame().y});
  showFrame();
}

}  // namespace pommelbox
