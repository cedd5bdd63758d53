/*
 * Owns the app's one status item and its menu. create checks the dependencies and builds the
 * controller; start then sets the menu's delegate and refreshes the button at once, at each model
 * announcement and on a repeating timer. refresh redraws the button from the model's appearance.
 * Just before the menu opens, menuNeedsUpdate rebuilds every item from the injected rows or from
 * MenuBuilder's layout of the model's state, and makeItem turns each row kind into a titled,
 * checkbox, slider, text or separator item. Clicks, checkbox changes and slider drags all reach
 * the model's perform through weak references, so callbacks that arrive after the controller is
 * gone do nothing.
 */
#include "PommelboxUI/StatusMenu/StatusItemController.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/StatusMenu/StatusPillRenderer.h"

namespace pommelbox {

namespace views = platform::views;
using platform::StatusMenuItem;
using views::Color;
using views::Font;
using views::FontWeight;
using views::Size;
using views::View;

namespace {

// The fonts of the menu: its own at the default size, and the system font
// at the standard size.
constexpr Font menuFont = Font::system(14);
constexpr Font statusFont = Font::system(13, FontWeight::medium);
constexpr Font headerFont = Font::system(11, FontWeight::semibold);
// Leading insets within a row: headers sit furthest left, information and status text further in,
// and checkboxes further still.
constexpr double headerInset = 21;
constexpr double textInset = 29;
constexpr double checkboxInset = 35;
constexpr double symbolSide = 16;

// What a view takes when nothing constrains it.
Size fittedSize(const View& view) {
  // The host is made very large, so the view's fixed size is its natural size and not a clipped
  // one.
  views::ViewHost host({10000, 10000}, [view] { return view.fixedSize(); });
  return host.contentSize();
}

// A row of text that does nothing when clicked.
StatusMenuItem textItem(const std::string& text, Font font, Color color, double inset) {
  const Size measured = fittedSize(views::Text(text).font(font).lineLimit(1));
  // The width is the rounded-up text width plus 8 points. For example, a measured 101.2 gives 110.
  const double w = std::ceil(measured.width) + 8;
  const double h = std::ceil(measured.height);
  // The reported size adds the inset and 16 trailing points to the width, and 6 to the height for
  // the 3-point top and bottom padding. A header 110 wide with inset 21 reports 147.
  return StatusMenuItem::custom(
      {[=] {
         return views::Text(text)
             .font(font)
             .foreground(color)
             .lineLimit(1)
             .frame(w, h, views::Alignment::leading)
             .padding(views::EdgeInsets{3, inset, 3, 0})
             .frame(views::Frame{.maxWidth = views::infinity, .alignment = views::Alignment::topLeading});
       },
       {inset + w + 16, h + 6}});
}

Color statusColor(MenuStatusLevel level) {
  switch (level) {
    case MenuStatusLevel::ok: return Color::green;
    case MenuStatusLevel::neutral: return Color::secondaryLabel;
    case MenuStatusLevel::problem: return Color::red;
  }
  // Reached only for a value outside the three listed levels.
  return Color::secondaryLabel;
}

View checkbox(const std::string& title, bool isOn, std::function<void(bool)> onChange) {
  // The binding always reads the isOn captured when the row was built, so the checkbox shows the
  // state at build time. A click only calls onChange; the shown state changes when the menu is
  // built again.
  return views::Toggle(title, views::Binding<bool>([isOn] { return isOn; }, std::move(onChange)))
      .toggleStyle(views::ToggleStyle::checkbox)
      .font(menuFont);
}

// A system symbol at its own size.
std::optional<views::DrawnImage> templateSymbol(const views::SymbolName& name) {
  // A name the symbol set does not map gives no image, and buttonImage passes that on.
  if (!views::symbols::isMapped(name.name)) return std::nullopt;
  return views::DrawnImage{
      .size = {symbolSide, symbolSide},
      .isTemplate = true,
      .accessibilityDescription = "Pommelbox",
      .draw =
          [name](views::GraphicsContext& g, Size s) {
            // The symbol is drawn in black; because the image is a template, only its shape is
            // used and the system colours it.
            g.drawSymbol(name, {0, 0, s.width, s.height}, Color::black);
          },
  };
}

}  // namespace

std::vector<Font> StatusItemController::fonts() { return {statusFont, headerFont, menuFont}; }

std::shared_ptr<StatusItemController> StatusItemController::create(Dependencies dependencies) {
  // Each of these is used unchecked later: model_ and statusBar_ are dereferenced, and the loop
  // and queue carry the timer and the announcements.
  if (!dependencies.model || !dependencies.statusBar || dependencies.mainLoop.isNull() ||
      dependencies.mainQueue.isNull())
    throw std::invalid_argument("StatusItemController needs the status menu's model, the status bar and the main loop");
  auto controller =
      std::make_shared<StatusItemController>(platform::Passkey<StatusItemController>{}, std::move(dependencies));
  // start runs only after make_shared, because weak_from_this is empty inside the constructor.
  controller->start();
  return controller;
}

// item_ can use statusBar_ because statusBar_ is declared, and so initialised, before it.
StatusItemController::StatusItemController(platform::Passkey<StatusItemController>, Dependencies d)
    : model_(std::move(d.model)),
      statusBar_(std::move(d.statusBar)),
      rows_(std::move(d.rows)),
      mainLoop_(d.mainLoop),
      mainQueue_(d.mainQueue),
      item_(statusBar_->statusItem(platform::StatusBar::variableLength)),
      menu_(std::make_shared<platform::StatusMenu>()) {}

StatusItemController::~StatusItemController() {
  // The timer is stopped, and the item is taken back from the status bar, so neither outlives the
  // controller.
  if (refreshTimer_) refreshTimer_->invalidate();
  statusBar_->removeStatusItem(item_);
}

void StatusItemController::start() {
  menu_->setDelegate(weak_from_this());
  item_->setMenu(menu_);
  // Announcements are delivered on the main queue, and each one triggers a full refresh.
  cancellable_ = model_->objectWillChange().subscribe(
      [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->refresh();
      },
      mainQueue_);
  // The first refresh is immediate, so the button shows the state before any change or timer tick.
  refresh();
  // The timer repeats every refreshInterval seconds, which picks up changes the model does not
  // announce.
  refreshTimer_ = mainLoop_.addTimer(refreshInterval, true, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refresh();
  });
}

std::optional<views::DrawnImage> StatusItemController::buttonImage(const StatusItemAppearance& appearance) {
  const StatusIndicators& indicators = appearance.indicators;
  // Only keep-awake tints the image; focus is passed on separately and drawn as the focus bar.
  const bool tinted = indicators.keepAwake.has_value();
  if (appearance.badge) return StatusPillRenderer::image(*appearance.badge, tinted, indicators.focus);
  if (indicators.keepAwake || indicators.focus)
    return StatusPillRenderer::symbolImage(appearance.symbolName.name, tinted, indicators.focus);
  return templateSymbol(appearance.symbolName);
}

void StatusItemController::refresh() {
  const StatusItemAppearance appearance = model_->statusItemAppearance();
  platform::StatusBarButton& button = item_->button();
  button.setImage(buttonImage(appearance));
  // The title is cleared so that only the image shows.
  button.setTitle("");
  // An empty tooltip falls back to the app's name, and the same text becomes the accessibility
  // label.
  const std::string tooltip = appearance.tooltip.empty() ? L10n::t(L10n::Key::appName) : appearance.tooltip;
  button.setToolTip(tooltip);
  button.setAccessibilityLabel(tooltip);
}

void StatusItemController::menuNeedsUpdate(platform::StatusMenu& menu) {
  // Items are rebuilt at each opening, so the old ones are removed first.
  menu.removeAllItems();
  for (const MenuRow& row : rows_ ? rows_() : MenuBuilder::items(model_->menuState())) menu.addItem(makeItem(row));
}

StatusMenuItem StatusItemController::makeItem(const MenuRow& menuRow) {
  StatusMenuItem made = std::visit(
      [this](const auto& row) -> StatusMenuItem {
        using R = std::decay_t<decltype(row)>;
        if constexpr (std::is_same_v<R, MenuRow::Toggle>) {
          StatusMenuItem item = clickableItem(row.title, row.action);
          // An explicit symbol replaces the one clickableItem took from the action; an empty one
          // keeps the action's.
          if (!row.symbol.empty()) item.symbol = row.symbol;
          item.checked = row.isOn;
          return item;
        } else if constexpr (std::is_same_v<R, MenuRow::Checkbox>) {
          return checkboxItem(row.title, row.action, row.isOn);
        } else if constexpr (std::is_same_v<R, MenuRow::ToggleWithLevel>) {
          return levelItem(row.title, row.action, row.isOn, row.level);
        } else if constexpr (std::is_same_v<R, MenuRow::ActionWithShortcut>) {
          return clickableItem(MenuBuilder::shortcutTitle(row.title, row.shortcut), row.action);
        } else if constexpr (std::is_same_v<R, MenuRow::Action>) {
          return clickableItem(row.title, row.action);
        } else if constexpr (std::is_same_v<R, MenuRow::Header>) {
          return textItem(row.text, headerFont, headerColor, headerInset);
        } else if constexpr (std::is_same_v<R, MenuRow::Info>) {
          return textItem(row.text, menuFont, Color::secondaryLabel, textInset);
        } else if constexpr (std::is_same_v<R, MenuRow::Status>) {
          return textItem(row.text, statusFont, statusColor(row.level), textInset);
        } else {
          return StatusMenuItem::separator();
        }
      },
      menuRow.value);
  // Every item, whatever its kind, also gets the row's plain text form from MenuBuilder.
  made.text = MenuBuilder::textRow(menuRow);
  return made;
}

StatusMenuItem StatusItemController::clickableItem(std::string title, const MenuAction& action) {
  StatusMenuItem item =
      StatusMenuItem::titled(std::move(title), [weak = weak_from_this()](const StatusMenuItem& chosen) {
        if (auto self = weak.lock()) self->itemClicked(chosen);
      });
  if (const auto symbol = MenuBuilder::symbol(action)) item.symbol = symbol->name;
  item.indentationLevel = MenuBuilder::indentLevel(action);
  item.enabled = true;
  // Stored type-erased; itemClicked casts it back to a MenuAction.
  item.representedAction = action;
  return item;
}

std::function<void(bool)> StatusItemController::checkboxHandler(const MenuAction& action) {
  // The action is captured by value, because the reference parameter does not outlive this call.
  // The new checkbox value is ignored: performing the action is what changes the state.
  return [weak = weak_from_this(), action](bool) {
    const auto self = weak.lock();
    if (!self) return;
    self->model_->perform(action);
    // Closes the menu after the action runs.
    self->menu_->cancelTracking();
  };
}

StatusMenuItem StatusItemController::checkboxItem(const std::string& title, const MenuAction& action, bool isOn) {
  // This checkbox is built with an empty handler only to measure it. The item adds the inset and
  // 16 trailing points to its width, and 8 to its height for the 4-point padding.
  const Size box = fittedSize(checkbox(title, isOn, {}));
  StatusMenuItem item = StatusMenuItem::custom(
      {[title, isOn, onChange = checkboxHandler(action)] {
         return checkbox(title, isOn, onChange)
             .fixedSize()
             .padding(views::EdgeInsets{4, checkboxInset, 4, 16})
             .frame(views::Frame{.maxWidth = views::infinity, .alignment = views::Alignment::topLeading});
       },
       {box.width + checkboxInset + 16, box.height + 8}});
  item.representedAction = action;
  return item;
}

StatusMenuItem StatusItemController::levelItem(const std::string& title, const MenuAction& action, bool isOn,
                                               double level) {
  const Size box = fittedSize(checkbox(title, isOn, {}));
  // The slider starts at 140, or further right after a wide title, and
  // keeps a usable width: the row grows rather than squeeze it away.
  const double sliderX = std::max(140.0, checkboxInset + box.width + 12);
  const double sliderWidth = std::max(minimumSliderWidth, levelRowWidth - sliderX - 16);
  const double width = std::max(levelRowWidth, sliderX + sliderWidth + 16);
  const std::optional<views::SymbolName> symbol = MenuBuilder::symbol(action);
  // The slider shows where the drag left it until the menu is built again.
  auto value = std::make_shared<double>(level);
  auto onLevel = [weak = weak_from_this(), value](double v) {
    *value = v;
    // The stored value is updated even if the controller is gone. Each drag step performs its own
    // SetFocusDim, and nothing closes the menu.
    if (const auto self = weak.lock()) self->model_->perform({MenuAction::SetFocusDim{v}});
  };
  StatusMenuItem item = StatusMenuItem::custom(
      {[=, onChange = checkboxHandler(action)] {
         std::vector<View> layers;
         // The checkbox beside it names the row, and the slider is read by its
         // title; the symbol only draws the eye.
         if (symbol)
           layers.push_back(
               views::Image(*symbol).foreground(Color::label).frame(18, 18).offset(12, 4).accessibilityHidden());
         layers.push_back(
             checkbox(title, isOn, onChange).fixedSize().offset(checkboxInset, (levelRowHeight - box.height) * 0.5));
         layers.push_back(views::Slider(views::Binding<double>([value] { return *value; }, onLevel),
                                        MenuBuilder::focusLevelRange.lowerBound,
                                        MenuBuilder::focusLevelRange.upperBound)
                              .accessibilityLabel(title)
                              .tint(headerColor)
                              .frame(sliderWidth, 18)
                              .offset(sliderX, 4));
         // The layers are placed by their offsets from the top-leading corner. minWidth keeps the
         // row from shrinking below the width computed above.
         return views::ZStack(views::Alignment::topLeading, std::move(layers))
             .frame(views::Frame{.height = levelRowHeight,
                                 .minWidth = width,
                                 .maxWidth = views::infinity,
                                 .alignment = views::Alignment::topLeading});
       },
       {width, levelRowHeight}});
  item.representedAction = action;
  return item;
}

void StatusItemController::itemClicked(const StatusMenuItem& item) {
  // The pointer form of any_cast gives null for any other stored type, so such an item is ignored.
  if (const auto* action = std::any_cast<MenuAction>(&item.representedAction)) model_->perform(*action);
}

}  // namespace pommelbox
