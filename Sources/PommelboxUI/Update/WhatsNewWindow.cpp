/*
 * Draws and presents What's New. WhatsNewView is a plain value: body() lays out the title, the
 * entries and the Close button, and puts the entries in a fixed-height scroll view when
 * needsScroll() finds them heavy. WhatsNewWindowController::show makes a window on each call and
 * gives it a copy of the view, whose Close closes that window through a weak pointer. It then
 * sizes the window to fit, centers it and brings the app forward.
 */
#include "PommelboxUI/Update/WhatsNewWindow.h"

#include "Platform/AppKit/Window.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

bool WhatsNewView::needsScroll() const {
  std::size_t weight = 0;
  // Two entries with 4 and 5 lines weigh 6 + 7 = 13, which reaches scrollingWeight, so they
  // scroll.
  for (const WhatsNewEntry& entry : entries) weight += entry.lines.size() + 2;
  return weight >= scrollingWeight;
}

views::View WhatsNewView::content() const {
  using namespace views;
  return VStack(HAlign::leading, 16,
                {ForEach(
                    entries, [](const WhatsNewEntry& e) { return e.id(); },
                    [](const WhatsNewEntry& e) {
                      return VStack(HAlign::leading, 6,
                                    {Text(L10n::t(Key::aboutVersion, e.version)).font(TextStyle::headline),
                                     ForEach(
                                         e.lines, [](const std::string& line) { return line; },
                                         [](const std::string& line) {
                                           return HStack(VAlign::top, 8,
                                                         {Text("•").foreground(Color::secondaryLabel),
                                                          Text(line).fixedSize(false, true)});
                                         })});
                    })})
      .frame({.maxWidth = infinity, .alignment = Alignment::leading});
}

views::View WhatsNewView::body() const {
  using namespace views;
  // Only the scrolling case gets a fixed height; otherwise the entries take their natural height.
  const View entriesView = needsScroll() ? ScrollView(content()).frame({.height = scrollHeight}) : content();
  return VStack(HAlign::leading, 14,
                {Text(L10n::t(Key::whatsNewTitle)).font(Font(TextStyle::title2).withWeight(FontWeight::semibold)),
                 entriesView,
                 HStack({Spacer(), Button(L10n::t(Key::whatsNewClose), onClose)
                                       .buttonStyle(PrimaryButtonStyle{})
                                       .keyboardShortcut(KeyboardShortcut::defaultAction)})})
      .padding(22)
      .frame({.width = width});
}

std::shared_ptr<WhatsNewWindowController> WhatsNewWindowController::create(
    std::shared_ptr<platform::WindowServer> windows) {
  return std::make_shared<WhatsNewWindowController>(platform::Passkey<WhatsNewWindowController>{}, std::move(windows));
}

WhatsNewWindowController::WhatsNewWindowController(platform::Passkey<WhatsNewWindowController>,
                                                   std::shared_ptr<platform::WindowServer> windows)
    : windows_(std::move(windows)) {}

void WhatsNewWindowController::show(const std::vector<WhatsNewEntry>& entries) {
  // Returns before touching window_, so an open window stays.
  if (entries.empty()) return;
  // Never reused: each call shows a fresh window.
  if (window_) window_->close();
  auto window = windows_->makeWindow(
      {.style = platform::Window::titled | platform::Window::closable, .title = L10n::t(Key::whatsNewTitle)});
  // Weak, so the view held by the window's own content does not keep the window alive.
  std::weak_ptr<platform::Window> weak = window;
  const WhatsNewView view{entries, [weak] {
                            if (const auto w = weak.lock()) w->close();
                          }};
  // The content closure owns its copy of the view, so the entries outlive the caller's vector.
  window->setContent([view] { return view.body(); });
  // The size is taken after the content is set, so it measures that content.
  window->setContentSize(window->fittingContentSize());
  // window_ still holds the window after Close, so closing must not free it.
  window->setReleasedWhenClosed(false);
  window->center();
  window_ = std::move(window);
  window_->makeKeyAndOrderFront();
  // Activates the app so the new window is in front of other apps.
  windows_->activate();
}

}  // namespace pommelbox
