/*
 * Creates the drawer's panel on its first show and drives its showing, hiding and keys for the
 * coordinator. show() refreshes each tab's model, builds the panel through ensurePanel() when
 * needed, places it with DrawerGeometry, fades it in and installs the key monitor. hide() removes
 * the monitor, writes the waiting memo, clears the filter and fades out. isShown_, allowsKey_ and
 * keyMonitor_ are the state these steps share. Each callback handed out holds the controller
 * weakly and first checks that it still lives.
 */
#include "PommelboxUI/Drawer/DrawerPanelController.h"

#include <stdexcept>
#include <utility>

#include "Platform/AppKit/Window.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Drawer/DrawerGeometry.h"
#include "PommelboxUI/Drawer/DrawerViewModel.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Search/SearchViewModel.h"

namespace pommelbox {

namespace {}  // namespace

// The passkey keeps the public constructor to this factory, so the controller is always owned by a
// shared_ptr and weak_from_this() in its callbacks yields a usable pointer.
std::shared_ptr<DrawerPanelController> DrawerPanelController::create(DrawerContent content, Dependencies dependencies) {
  return std::make_shared<DrawerPanelController>(platform::Passkey<DrawerPanelController>{}, std::move(content),
                                                 std::move(dependencies));
}

DrawerPanelController::DrawerPanelController(platform::Passkey<DrawerPanelController>, DrawerContent content,
                                             Dependencies dependencies)
    : content_(std::move(content)), deps_(std::move(dependencies)) {
  // Checked once here, so the later methods use the windows, the monitors and the queue without
  // testing them.
  if (!deps_.windows || !deps_.monitors || deps_.mainQueue.isNull())
    throw std::invalid_argument("the drawer's panel needs the windows, the key monitors and the main queue");
}

// Unregisters the monitor so it does not outlive the controller; the monitor's callback would
// otherwise keep running and pass each key on unchanged.
DrawerPanelController::~DrawerPanelController() { removeKeyMonitor(); }

std::optional<ScreenRect> DrawerPanelController::frame() const {
  // hide() clears isShown_ at once, so a panel that is still fading out already reports no frame.
  if (!isShown_ || !panel_) return std::nullopt;
  return panel_->frame();
}

platform::Window& DrawerPanelController::ensurePanel() {
  // Built once and then reused: it is not released when closed and hide() only orders it out, so
  // each later show finds the same window.
  if (panel_) return *panel_;
  using platform::Window;
  // This frame only gives the size; show() sets the real position before the panel appears.
  panel_ = deps_.windows->makeWindow({.frame = {0, 0, DrawerView::width, DrawerView::height},
                                      .style = Window::nonactivatingPanel,
                                      .level = Window::statusLevel});
  // Lets the panel appear on every space and beside full-screen windows.
  panel_->setCollectionBehavior(Window::canJoinAllSpaces | Window::fullScreenAuxiliary);
  panel_->setOpaque(false);
  panel_->setBackgroundColor(platform::views::Color::clear);
  panel_->setHasShadow(true);
  panel_->setReleasedWhenClosed(false);
  panel_->setHidesOnDeactivate(false);
  // Refuses the keyboard until show() sets allowsKey_, and always refuses once the controller is
  // gone.
  panel_->setCanBecomeKey([weak = weak_from_this()] {
    const auto self = weak.lock();
    return self && self->allowsKey_;
  });
  panel_->setCanBecomeMain([] { return false; });
  // The builder captures copies of the content and the view context, not the controller.
  panel_->setContent(
      [content = content_, context = deps_.view] { return platform::views::component<DrawerView>(content, context); });
  return *panel_;
}

void DrawerPanelController::show(DrawerTriggerKind kind, const DrawerScreen& screen, bool focusSearch) {
  // Every tab is reloaded before the panel appears, so the drawer opens on current data rather
  // than on what it showed last time.
  content_.files->refresh();
  content_.clipboard->reload();
  content_.memos->reload();
  content_.search->refreshState();

  platform::Window& panel = ensurePanel();
  // This must come before makeKeyAndOrderFront(), because the panel's canBecomeKey callback reads
  // allowsKey_.
  allowsKey_ = true;
  panel.setFrame(DrawerGeometry::panelFrame(kind, screen.visibleFrame, screen.frame, DrawerGeometry::panelSize));
  isShown_ = true;
  // Starts transparent; animateAlpha() at the end brings it to 1 over fadeIn, 0.15 s.
  panel.setAlpha(0);
  if (focusSearch) {
    panel.makeKeyAndOrderFront();
    content_.search->raiseFocusToken();
    // Deferred to a later turn of the main queue, and run only if the controller still lives and
    // still holds the same panel it had when this was queued.
    deps_.mainQueue.async([weak = weak_from_this(), window = std::weak_ptr<platform::Window>(panel_)] {
      const auto self = weak.lock();
      if (self && window.lock() == self->panel_) self->focusTextInput();
    });
  } else {
    // In front whichever application is active, without its keyboard.
    panel.orderFront();
  }
  // A no-op when a monitor is already installed, so repeated shows never stack monitors.
  installKeyMonitor();
  panel.animateAlpha(1, fadeIn);
}

void DrawerPanelController::hide() {
  // A second hide, or a hide before any show, does nothing.
  if (!isShown_ || !panel_) return;
  isShown_ = false;
  removeKeyMonitor();
  // The memo is written and the filter emptied before the fade, so the next show starts from a
  // clean state.
  content_.memos->flush();
  content_.search->clear();
  panel_->animateAlpha(0, fadeOut, [weak = weak_from_this()] {
    // A show during the fade keeps the panel on screen.
    const auto self = weak.lock();
    if (self && !self->isShown_ && self->panel_) self->panel_->orderOut();
  });
}

void DrawerPanelController::focusTextInput() {
  // Does nothing when the panel already has a first responder, so typing never pulls the focus
  // away from a control being edited.
  if (!panel_ || panel_->firstResponder()) return;
  for (const auto& field : panel_->textFields()) {
    if (!field.isEditable) continue;
    (void)panel_->makeFirstResponder(field.path);
    return;
  }
}

void DrawerPanelController::installKeyMonitor() {
  // show() may run again while the drawer is shown; this keeps a single monitor.
  if (keyMonitor_) return;
  keyMonitor_ = deps_.monitors->addLocalMonitor(
      platform::maskBit(platform::EventType::keyDown),
      [weak = weak_from_this()](const platform::AppEvent& event) -> std::optional<platform::AppEvent> {
        const auto self = weak.lock();
        // Once the controller is gone, every key passes through unchanged.
        return self ? self->handleKey(event) : std::optional<platform::AppEvent>(event);
      });
}

void DrawerPanelController::removeKeyMonitor() {
  if (!keyMonitor_) return;
  deps_.monitors->removeMonitor(*keyMonitor_);
  keyMonitor_.reset();
}

std::optional<platform::AppEvent> DrawerPanelController::handleKey(const platform::AppEvent& event) {
  // Acts only while the panel is the key window; while it isn't, every key is let through
  // untouched.
  if (!panel_ || !panel_->isKeyWindow()) return event;
  const std::uint16_t key = event.keyCode;
  const bool selectionKey = key == platform::keys::returnKey || key == platform::keys::enter ||
                            key == platform::keys::downArrow || key == platform::keys::upArrow;
  // The input method is composing: Return and the arrows are its.
  if (selectionKey) {
    const auto responder = panel_->firstResponder();
    if (responder && responder->hasMarkedText) return event;
  }
  switch (key) {
    case platform::keys::returnKey:
    case platform::keys::enter:
      // Command held is passed on as the command flag (the files tab then reveals instead of
      // opening). nullopt swallows the key; returning the event lets the focused control have it.
      if (content_.tabs->activateSelection((event.modifierFlags & platform::keys::commandFlag) != 0))
        return std::nullopt;
      return event;
    // -1 moves up and +1 down; a tab that declines, such as memos, leaves the arrow to the focused
    // control.
    case platform::keys::upArrow: return content_.tabs->moveSelection(-1) ? std::nullopt : std::optional(event);
    case platform::keys::downArrow: return content_.tabs->moveSelection(1) ? std::nullopt : std::optional(event);
    case platform::keys::escape:
      // A first Escape empties a filter in use, and only an Escape with nothing searched hides the
      // drawer; either way the key is consumed.
      if (content_.search->isSearching()) {
        content_.search->clear();
      } else {
        hide();
      }
      return std::nullopt;
    default:
      // Typing lands in the search field wherever the focus was.
      if ((event.modifierFlags & (platform::keys::commandFlag | platform::keys::controlFlag)) == 0) focusTextInput();
      return event;
  }
}

}  // namespace pommelbox
