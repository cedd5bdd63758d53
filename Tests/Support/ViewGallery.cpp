/*
 * Builds the view gallery's pages from the platform view library. page() sets a text column, a
 * controls column and a shapes column side by side, each a titled section over a tinted box;
 * pageWithAlert and pageWithSheet present an alert or a sheet over that page. symbolTable() lays
 * every mapped symbol out in rows of eight fixed cells, and symbolTableSize() gives the size of
 * that table. Controls read and write the caller's Model through bindings that hold references, so
 * the Model must outlive the views built over it.
 */
#include "ViewGallery.h"

#include <algorithm>
#include <cmath>

namespace gallery {

using namespace platform::views;

namespace {

// The title sits 6 points above its rows. The rows, 8 points apart, get 10 points of padding and
// stretch to the full offered width before the 5% primary tint is drawn behind them.
View section(const std::string& title, std::vector<View> rows) {
  return VStack(HAlign::leading, 6,
                {Text(title).font(TextStyle::headline),
                 VStack(HAlign::leading, 8, std::move(rows))
                     .padding(10)
                     .frame({.maxWidth = infinity, .alignment = Alignment::leading})
                     .background(RoundedRectangle(8, CornerStyle::continuous).fill(Color::primary.opacity(0.05)))});
}

// The getter returns a copy of the field on every read and the setter moves the new value in; both
// hold a reference to the field.
template <class T>
Binding<T> bind(T& field) {
  return Binding<T>([&field] { return field; }, [&field](T v) { field = std::move(v); });
}

// Covers the text styles, Korean glyphs, wrapping within 220 points, one-line truncation, labels
// with symbols, and capsule tags.
View textColumn() {
  return section(
      "Text",
      {
          Text("Large title").font(TextStyle::largeTitle),
          Text("Title").font(TextStyle::title),
          Text("Headline").font(TextStyle::headline),
          Text("Body text in the default font"),
          Text("Callout, secondary").font(TextStyle::callout).foreground(Color::secondaryLabel),
          Text("Caption, tertiary").font(TextStyle::caption).foreground(Color::tertiaryLabel),
          Text("Footnote monospaced 0123").font(TextStyle::footnote).monospaced(),
          Text("한국어 입력기와 오타 교정").font(Font::system(15, FontWeight::semibold)),
          Text("A longer paragraph wraps to the width it is offered and keeps going on the next line.")
              .frame({.width = 220, .alignment = Alignment::leading}),
          Text("A line cut short at the end because it has a limit of one line").lineLimit(1).frame({.width = 220}),
          Label("Label with a symbol", "checkmark.circle.fill"_symbol).foreground(Color::green),
          Label("Warning in orange", "exclamationmark.triangle"_symbol)
              .font(TextStyle::callout)
              .foreground(Color::orange),
          HStack(VAlign::center, 6,
                 {ForEach(
                     std::vector<std::string>{"두벌식", "390", "Final"}, [](const std::string& tag) { return tag; },
                     [](const std::string& tag) {
                       // Each tag string serves as its own identity in the ForEach. The tag gets 8
                       // points of side padding and 3 points of top and bottom padding inside a
                       // 15% accent capsule.
                       return Text(tag)
                           .font(TextStyle::caption)
                           .padding(Edges::horizontal, 8)
                           .padding(Edges::vertical, 3)
                           .background(Capsule().fill(Color::accentColor.opacity(0.15)));
                     })}),
      });
}

// Thirteen symbols at 16 points in one row, so their sizes and weights can be compared side by
// side; "no.such.symbol" puts an Image of that name among them.
View symbolRow() {
  std::vector<View> icons;
  for (const char* name :
       {"keyboard", "magnifyingglass", "gearshape", "battery.75", "pin.fill", "star.fill", "lock.shield",
        "doc.on.clipboard", "pawprint.fill", "chart.xyaxis.line", "info.circle", "xmark.circle.fill", "no.such.symbol"})
    icons.push_back(Image(SymbolName{name}).font(Font::system(16)));
  return HStack(VAlign::center, 6, std::move(icons));
}

// The Wi-Fi switch and the checkbox both bind m.wifi, so they always show the same state. The
// stepper's label is built from m.count at the time the column is built.
View controlsColumn(Model& m) {
  return section(
      "Controls",
      {
          HStack({Button("Bordered", [] {}), Button("Prominent", [] {}).buttonStyle(BorderedProminentButtonStyle{}),
                  Button("Borderless", [] {}).buttonStyle(BorderlessButtonStyle{})}),
          HStack({Button("Disabled", [] {}).disabled(true), Button("Plain", [] {}).buttonStyle(PlainButtonStyle{}),
                  Text("help").help("A tooltip").accessibilityIdentifier("gallery.help")}),
          HStack({Toggle("Wi-Fi", bind(m.wifi)).toggleStyle(ToggleStyle::switchStyle),
                  Toggle("Sound", bind(m.sound)).toggleStyle(ToggleStyle::switchStyle),
                  Toggle("Checkbox", bind(m.wifi)).toggleStyle(ToggleStyle::checkbox)}),
          Picker("Language", bind(m.language), {{"ko", "한국어"}, {"en", "English"}}),
          Picker("Layout", bind(m.layout), {{0, "2-Set"}, {1, "390"}, {2, "Final"}})
              .pickerStyle(PickerStyle::segmented),
          Picker("Mode", bind(m.mode), {{"auto", "Automatic"}, {"on", "Always"}, {"off", "Never"}})
              .pickerStyle(PickerStyle::radioGroup),
          HStack({Text("Level"), Slider(bind(m.level), 0.1, 0.8)}),
          Stepper("Count: " + std::to_string(m.count), bind(m.count), 0, 10),
          TextField("Name", bind(m.name)),
          TextEditor(bind(m.notes)).frame({.height = 50}),
          HStack({ProgressView(0.6), ProgressView()}),
          symbolRow(),
      });
}

// The chart below plots the same five readings as line, point and area marks, on a y axis fixed at
// 90 to 100.
View shapesColumn() {
  const LinearGradient gradient({Color::blue, Color::purple}, UnitPoint::topLeading, UnitPoint::bottomTrailing);
  return section(
      "Shapes and drawing",
      {
          HStack({Rectangle().fill(Color::red).frame(24, 24),
                  RoundedRectangle(8, CornerStyle::continuous).fill(gradient).frame(40, 24),
                  Capsule().fill(Color::green).frame(40, 20), Circle().fill(Color::orange).frame(24, 24),
                  Circle().stroke(Color::accentColor, 2).frame(24, 24),
                  RoundedRectangle(6).strokeBorder(Color::secondaryLabel, 3).frame(30, 24)}),
          HStack({Ellipse().fill(Color::purple).frame(36, 20),
                  ZStack({Circle().fill(Color::blue), Text("Z").bold().foreground(Color::white)}).frame(24, 24),
                  ZStack(Alignment::topTrailing, {Image("globe"_symbol).font(Font::system(18)).padding(3),
                                                  Circle().fill(Color::red).frame(8, 8)})}),
          HStack({Text("clip").padding(6).background(Color::yellow).cornerRadius(6), Text("faded").opacity(0.4),
                  Text("over").padding(4).overlay(Capsule().stroke(Color::pink, 1))}),
          Grid({GridRow({Text("Key"), Text("Value").bold()}), GridRow({Text("Caps Lock"), Text("한/영")}),
                GridRow({Text("Right ⌘"), Text("English")})}),
          Divider(),
          ScrollView(VStack(HAlign::leading, 2,
                            [] {
                              // Twelve rows overflow the 60-point frame, so the scroll view has
                              // content to scroll.
                              std::vector<View> rows;
                              for (int i = 1; i <= 12; ++i) rows.push_back(Text("Scroll row " + std::to_string(i)));
                              return rows;
                            }())
                         .frame({.maxWidth = infinity, .alignment = Alignment::leading}))
              .frame({.height = 60}),
          Chart({LineMark(1, 98), LineMark(2, 97), LineMark(3, 97.5), LineMark(4, 95), LineMark(5, 94),
                 PointMark(1, 98), PointMark(2, 97), PointMark(3, 97.5), PointMark(4, 95), PointMark(5, 94),
                 AreaMark(1, 98), AreaMark(2, 97), AreaMark(3, 97.5), AreaMark(4, 95), AreaMark(5, 94)},
                ChartAxis{.label = [](double v) { return "Day " + std::to_string(static_cast<int>(v)); }},
                ChartAxis{.domain = std::pair{90.0, 100.0},
                          .label = [](double v) { return std::to_string(static_cast<int>(v)) + "%"; }})
              .frame({.height = 110}),
          Canvas([](GraphicsContext& g, Size s) {
            // The wave takes 41 points, stepping x by width/40 (5 points on a 200-point canvas)
            // and swinging y a third of the height about the middle. sin(i/3) over i from 0 to 40
            // covers about two periods.
            Path wave;
            for (int i = 0; i <= 40; ++i) {
              const double x = s.width * i / 40.0;
              const Point p{x, s.height / 2 + std::sin(i / 3.0) * s.height / 3};
              if (i == 0)
                wave.moveTo(p);
              else
                wave.lineTo(p);
            }
            g.stroke(wave, Color::accentColor, 2);
            g.drawText("Canvas 캔버스", {4, 2}, Font::system(10), Color::secondaryLabel);
          }).frame({.height = 40}),
      });
}

// Eight cells of 124 by 92 points per row; symbolTableSize relies on these same numbers to match
// symbolTable's layout.
constexpr int symbolColumns = 8;
constexpr double symbolCellWidth = 124, symbolCellHeight = 92;

View symbolCell(const std::string& name) {
  // Dots may break a long name over two lines.
  std::string shown;
  // A zero-width space after each dot gives the two-line caption a place to break, so
  // "chart.xyaxis.line" can wrap after "chart.".
  for (const char c : name) shown += c == '.' ? std::string(".\u200B") : std::string(1, c);
  // Each cell shows the symbol inline with a word at 13 points, then alone at 26 points, then its
  // name at 9 points, all top-aligned in the fixed cell.
  return VStack(HAlign::center, 4,
                {HStack(VAlign::center, 4, {Image(SymbolName{name}), Text("Word")}).font(Font::system(13)),
                 Image(SymbolName{name}).font(Font::system(26)),
                 Text(shown)
                     .font(Font::system(9))
                     .foreground(Color::secondaryLabel)
                     .multilineTextAlignment(TextAlignment::center)
                     .lineLimit(2)})
      .frame({.width = symbolCellWidth, .height = symbolCellHeight, .alignment = Alignment::top});
}

std::size_t symbolRows() {
  // Ceiling division: 100 names give (100 + 7) / 8 = 13 rows.
  return (platform::views::symbols::mappedNames().size() + symbolColumns - 1) / symbolColumns;
}

}  // namespace

View symbolTable() {
  const auto names = platform::views::symbols::mappedNames();
  std::vector<View> rows;
  // Each row takes eight names; the last row holds the remainder and stays aligned to the leading
  // edge.
  for (std::size_t from = 0; from < names.size(); from += symbolColumns) {
    std::vector<View> cells;
    for (std::size_t i = from; i < std::min(names.size(), from + symbolColumns); ++i)
      cells.push_back(symbolCell(names[i]));
    rows.push_back(HStack(VAlign::top, 0, std::move(cells)));
  }
  return VStack(HAlign::leading, 0, std::move(rows))
      .padding(12)
      .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading})
      .background(Color::windowBackground);
}

// The width is 8 × 124 + 24 = 1016 points, the 24 being symbolTable's 12-point padding on both
// sides. The height is rows × 92 plus the same 24.
Size symbolTableSize() {
  return {symbolColumns * symbolCellWidth + 24, static_cast<double>(symbolRows()) * symbolCellHeight + 24};
}

// POMMELBOX_BUILD_DIR is set by the build; callers such as the settings window fixture write into
// subfolders of this one.
std::filesystem::path outputFolder() { return std::filesystem::path(POMMELBOX_BUILD_DIR) / "ViewGallery"; }

// Columns of 250, 330 and 280 points, with 16 points between them and 16 points of padding, make
// the page 924 points wide.
View page(Model& model) {
  return HStack(VAlign::top, 16,
                {textColumn().frame({.width = 250}), controlsColumn(model).frame({.width = 330}),
                 shapesColumn().frame({.width = 280})})
      .padding(16);
}

View pageWithAlert(Model& model) {
  // The alert is always presented, with a cancel button and a destructive button whose actions are
  // empty.
  return page(model).alert(true, Alert{"Delete this rule?",
                                       "This cannot be undone.",
                                       {{"Cancel", {}, ButtonRole::cancel}, {"Delete", {}, ButtonRole::destructive}}});
}

View pageWithSheet(Model& model) {
  // The sheet is always presented. Its picker is bound to the constant "rc", so it shows Right
  // Command and never changes; the spacer pushes both buttons to the trailing edge.
  return page(model).sheet(true, VStack(HAlign::leading, 12,
                                        {Text("Add rule").font(TextStyle::title3).bold(),
                                         Picker("Trigger", Binding<std::string>::constant("rc"),
                                                {{"rc", "Right Command"}, {"ro", "Right Option"}}),
                                         HStack({Spacer(), Button("Cancel", [] {}),
                                                 Button("Add", [] {}).buttonStyle(BorderedProminentButtonStyle{})})})
                                     .padding(20)
                                     .frame({.width = 360}));
}

}  // namespace gallery
