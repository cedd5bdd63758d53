/*
 * Tests the text engine's line breaking and line metrics. Korean text must wrap only at spaces and
 * as late as it fits, other scripts must wrap as a plain Pango layout wraps them, and each line of
 * every style must be as high as a Latin line. linesOf splits a layout into its lines by their
 * byte start indices, so the lines joined give back the text; widthOf measures unwrapped text with
 * the engine; pangoLinesOf builds a reference layout with unhinted metrics. The pixel tests render
 * offscreen at scale 2 or 4 and compare rows of alpha.
 */
#include "Platform/Views/Internal/TextEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace text_engine_tests {

using namespace platform::views;
using platform::views::detail::TextEngine;
using platform::views::detail::TextKey;

namespace {

// One body font shared by every helper, so measured widths and wrapped lines use the same font.
const Font body{TextStyle::body};

// Each line with the paragraph break that ends it, if any.
std::vector<std::string> linesOf(PangoLayout* layout) {
  const std::string text = pango_layout_get_text(layout);
  std::vector<std::size_t> starts;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  // A do-while, because a layout always has at least one line, even for empty text.
  do {
    starts.push_back(static_cast<std::size_t>(pango_layout_iter_get_line_readonly(iter)->start_index));
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  // The text's length acts as a last start, so the final line runs to the end; each line takes the
  // bytes up to the next start, which leaves a trailing space or newline on the line it ends.
  starts.push_back(text.size());
  std::vector<std::string> lines;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i)
    lines.push_back(text.substr(starts[i], starts[i + 1] - starts[i]));
  return lines;
}

// The lines a text wraps into at `width`, as they are drawn.
std::vector<std::string> linesOf(const std::string& text, double width) {
  // A key with a width wraps at that width; the layout is read but not freed here.
  return linesOf(TextEngine::current().layout(TextKey{text, body, width}));
}

// The lines Pango itself would make of the text at `width`.
std::vector<std::string> pangoLinesOf(const std::string& text, double width) {
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting is off and glyph positions are left unrounded, so the reference wraps on fractional
  // widths.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  PangoLayout* layout = pango_layout_new(context);
  // The layout keeps its own copy of the description, which is why it can be freed right away.
  PangoFontDescription* font = TextEngine::describe(body);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  // Points are converted to Pango units.
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  // WORD_CHAR breaks between words, and inside a word only when that word alone does not fit.
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  auto lines = linesOf(layout);
  // Objects are released in reverse order of creation.
  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(map);
  return lines;
}

// With no wrap width, this is the text's width on one line.
double widthOf(const std::string& text) { return TextEngine::current().measure(TextKey{text, body}).width; }

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l;
  return all;
}

const std::string permissionBody =
    "포멜박스가 트리거 키를 알아차리려면 입력 모니터링 권한이 필요합니다. 입력한 내용은 기록하지 않습니다.";
const std::string remoteNote =
    "원격 데스크톱이나 가상 머신 앱이 앞에 있으면 규칙이 이 Mac의 입력 소스를 바꾸지 않습니다. 가상 머신에서는 "
    "기본 규칙이 대신 왼쪽 Control + Space 키를 보냅니다.";

}  // namespace

TEST(TextEngine, KoreanLinesEndOnlyAtSpaces) {
  const std::string texts[] = {
      permissionBody,
      remoteNote,
      "Shift를 누르면 입력 소스가 바뀌고, 20%이하로 떨어지면 알림을 보냅니다.",
      "첫 문단은 짧습니다.\n둘째 문단은 조금 더 길어서 여러 줄로 나뉩니다.",
  };
  for (const auto& text : texts) {
    // Every width that wraps the text, down to a few words a line.
    for (double width = 90; width < widthOf(text); width += 7) {
      SCOPED_TRACE(text + " at " + std::to_string(width));
      const auto lines = linesOf(text, width);
      ASSERT_GT(lines.size(), 1u);
      EXPECT_EQ(joined(lines), text);
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Every line but the last must end at a space or at a paragraph break.
        EXPECT_TRUE(line.back() == ' ' || line.back() == '\n') << "[" << line << "]";
        // Broken no earlier than it must be: the next word did not fit.
        if (line.back() == '\n') continue;
        const std::string& next = lines[i + 1];
        // The line plus the next line's first word (up to its first space, or the whole line if it
        // has none) must overflow the width; otherwise the break came too early.
        EXPECT_GT(widthOf(line + next.substr(0, next.find(' '))), width) << "[" << line << "] [" << next << "]";
      }
    }
  }
}

TEST(TextEngine, KoreanSentencesBreakBeforeTheWordThatDoesNotFit) {
  struct Case {
    std::string text;
    std::string cut;  // where a break inside a word used to fall, after this
    std::vector<std::string> lines;
  };
  // Each cut ends partway into a word, so at its width plus one point a break between characters
  // would fall just after the cut; the expected lines move that whole word down instead.
  const Case cases[] = {
      {"입력한 내용은 기록하지 않습니다.", "입력한 내용은 기록하지 않", {"입력한 내용은 기록하지 ", "않습니다."}},
      {"기본 규칙이 대신 왼쪽 Control + Space 키를 보냅니다.",
       "기본 규칙이 대신 왼",
       {"기본 규칙이 대신 ", "왼쪽 Control + ", "Space 키를 ", "보냅니다."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(linesOf(c.text, widthOf(c.cut) + 1), c.lines);
  }
}

TEST(TextEngine, AWordWiderThanTheLineStillBreaks) {
  const std::string word = "가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허";
  // A third of the word's width forces at least three pieces.
  const double width = widthOf(word) / 3;
  const auto alone = linesOf(word, width);
  EXPECT_GE(alone.size(), 3u);
  EXPECT_EQ(joined(alone), word);
  for (const auto& line : alone) EXPECT_LE(widthOf(line), width) << line;

  // Beside other words, it starts a line of its own and breaks there as it
  // does alone, as a long Latin word would; the words that fit stay whole.
  const std::string sentence = "짧은 말 " + word + " 끝말";
  const auto lines = linesOf(sentence, width);
  EXPECT_EQ(joined(lines), sentence);
  ASSERT_GE(lines.size(), alone.size() + 1);
  EXPECT_EQ(lines.front(), "짧은 말 ");
  // All pieces but the last must match; the last piece may share its line with the words after it.
  for (std::size_t i = 0; i + 1 < alone.size(); ++i) EXPECT_EQ(lines[i + 1], alone[i]);
  EXPECT_TRUE(lines.back().ends_with("끝말")) << lines.back();
  for (const auto& line : lines) EXPECT_LE(widthOf(line), width) << line;
}

TEST(TextEngine, OtherScriptsBreakAsPangoBreaksThem) {
  const std::string texts[] = {
      "The quick brown fox jumps over the lazy dog and keeps running far away",
      "/Users/someone/Documents/Projects/Pommelbox/Sources/Platform/Views/ViewHost.cpp",
      "日本語の文章は単語の間に空白を入れずに書かれ、どの文字の間でも改行できます。",
      "Typing 한 word here keeps https://example.com/a/rather/long/address/that/breaks apart",
  };
  for (const auto& text : texts) {
    for (double width : {60.0, 110.0, 170.0, 260.0}) {
      SCOPED_TRACE(text + " at " + std::to_string(width));
      EXPECT_EQ(linesOf(text, width), pangoLinesOf(text, width));
    }
  }
}

namespace {

// Every text style, so the metric tests cover each one.
const TextStyle allStyles[] = {TextStyle::largeTitle, TextStyle::title,       TextStyle::title2,  TextStyle::title3,
                               TextStyle::headline,   TextStyle::subheadline, TextStyle::body,    TextStyle::callout,
                               TextStyle::footnote,   TextStyle::caption,     TextStyle::caption2};

// Rows of pixels with any ink, in points from the top of the image.
struct Ink {
  double top = 0;
  double bottom = 0;
  double middle() const { return (top + bottom) / 2; }
};

template <class IsInk>
std::optional<Ink> inkRows(const RenderedImage& image, int fromX, int toX, IsInk isInk) {
  std::optional<int> first, last;
  for (int y = 0; y < image.pixelHeight; ++y)
    for (int x = fromX; x < toX; ++x)
      if (isInk(image.pixel(x, y))) {
        if (!first) first = y;
        last = y;
        break;
      }
  if (!first) return std::nullopt;
  return Ink{*first / image.scale, (*last + 1) / image.scale};
}

}  // namespace

TEST(TextEngine, EveryLineOfAFontIsAsHighAsItsLatinLine) {
  const std::string samples[] = {"Finder", "한국어", "오른쪽 Shift + Space", "日本語", "⌘ 한 A"};
  for (const TextStyle style : allStyles) {
    SCOPED_TRACE(static_cast<int>(style));
    ViewHost host({900, 400}, [&samples, style] {
      std::vector<View> texts;
      // fixedSize keeps each sample on one line, so its frame height is one line's height.
      for (const auto& s : samples) texts.push_back(Text(s).font(style).fixedSize());
      return VStack(std::move(texts));
    });
    const double latin = host.find(By::text("Finder"))->frame.height;
    for (const auto& s : samples) EXPECT_EQ(host.find(By::text(s))->frame.height, latin) << s;

    // Wrapped, each line adds the same height.
    auto& engine = TextEngine::current();
    const Font font(style);
    const TextKey wrapped{permissionBody, font, 160};
    const auto lines = linesOf(engine.layout(wrapped)).size();
    // The height is the line count times the line height, rounded up once for the whole text
    // rather than per line: for example, 3 lines of 17.3 points give 51.9, which becomes 52.
    EXPECT_EQ(engine.measure(wrapped).height, std::ceil(static_cast<double>(lines) * engine.lineHeight(font)));
  }
}

TEST(TextEngine, LatinLettersSitOnOneBaselineWhateverElseIsOnTheLine) {
  // The same Latin letters drawn at the left of each text land on the same
  // pixels, on the first line and on the next.
  struct Case {
    std::string latin;
    std::string mixed;
    double top;  // where the compared line starts, in lines
  };
  // Line height in points; it is doubled below because the images are rendered at scale 2.
  const double line = TextEngine::current().lineHeight(body);
  const Case cases[] = {
      {"Hxg", "Hxg 한국어", 0},
      {"Hxg", "Hxg 日本語", 0},
      {"Hxg\nHxg", "한국어\nHxg", 1},
      {"Hxg\nHxg", "日本\nHxg", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mixed);
    const Size room{200, 80};
    // The text fills the room from the top leading corner, so both renderings start at the same
    // origin.
    auto draw = [&room](const std::string& text) {
      return renderOffscreen(
          Text(text).frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading}), room,
          ColorScheme::light, 2);
    };
    const auto latin = draw(c.latin);
    const auto mixed = draw(c.mixed);
    ASSERT_TRUE(latin && mixed);
    const int width = static_cast<int>(widthOf("Hxg") * 2);
    // Only the rows of line c.top are compared: for top 1, pixel rows from 2·line up to 4·line.
    const int from = static_cast<int>(c.top * line * 2);
    const int to = static_cast<int>((c.top + 1) * line * 2);
    int differing = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < width; ++x)
        if (latin->pixel(x, y).alpha != mixed->pixel(x, y).alpha) ++differing;
    EXPECT_EQ(differing, 0);
  }
}

TEST(TextEngine, AChipsLabelSitsInTheMiddleOfItsCapsule) {
  // The trigger chip of the switching pane: a medium label in a capsule.
  const std::string labels[] = {"Right Shift + Space", "오른쪽 Shift + Space", "왼쪽 Control", "한국어"};
  std::optional<double> height;
  for (const auto& label : labels) {
    SCOPED_TRACE(label);
    const View chip = Text(label)
                          .font(Font::system(13, FontWeight::medium))
                          .foreground(Color::white)
                          .padding(EdgeInsets{4, 10, 4, 10})
                          .background(Capsule().fill(Color::black));
    const auto image = renderOffscreen(chip, {300, 60}, ColorScheme::light, 4);
    ASSERT_TRUE(image);
    // The capsule is found from the two centre columns, and the text from white pixels anywhere,
    // since a red channel above 0.5 excludes the black capsule.
    const auto capsule =
        inkRows(*image, image->pixelWidth / 2 - 1, image->pixelWidth / 2 + 1, [](RGBA p) { return p.alpha > 0.5; });
    const auto text = inkRows(*image, 0, image->pixelWidth, [](RGBA p) { return p.alpha > 0.5 && p.red > 0.5; });
    ASSERT_TRUE(capsule && text);
    EXPECT_NEAR(text->middle(), capsule->middle(), 1.0);
    // And every chip is as high as the others.
    if (!height) height = capsule->bottom - capsule->top;
    EXPECT_EQ(capsule->bottom - capsule->top, *height);
  }
}

}  // namespace text_engine_tests
