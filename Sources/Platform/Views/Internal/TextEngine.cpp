#include "Platform/Views/Internal/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Platform/Foundation/Unicode.h"
#include "Platform/Views/Internal/TextEnginePreload.h"

namespace platform::views::detail {
namespace {

constexpr std::size_t cacheLimit = 4096;
constexpr std::size_t sizeCacheLimit = 16384;

PangoWeight pangoWeight(FontWeight w) {
  switch (w) {
    case FontWeight::ultraLight: return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin: return PANGO_WEIGHT_THIN;
    case FontWeight::light: return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold: return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy: return PANGO_WEIGHT_ULTRABOLD;
    case FontWeight::black: return PANGO_WEIGHT_HEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

const char* family(FontDesign d) {
  switch (d) {
    case FontDesign::monospaced: return "DejaVu Sans Mono, Noto Sans Mono CJK KR, monospace";
    case FontDesign::serif: return "DejaVu Serif, Noto Serif CJK KR, serif";
    case FontDesign::normal:
    case FontDesign::rounded: break;
  }
  return "DejaVu Sans, Noto Sans CJK KR, sans-serif";
}

// A word is what lies between white space; one that holds a Hangul letter
// reads as a Korean word, whatever else it carries ("Shift를", "20%").
struct Word {
  int start = 0;  // bytes
  int end = 0;
};

std::vector<Word> koreanWords(const char* text) {
  std::vector<Word> words;
  const char* start = nullptr;
  bool hangul = false;
  const char* p = text;
  for (; *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (unicode::isWhitespace(c)) {
      if (start && hangul) words.push_back({static_cast<int>(start - text), static_cast<int>(p - text)});
      start = nullptr;
      hangul = false;
      continue;
    }
    if (!start) start = p;
    hangul = hangul || g_unichar_get_script(c) == G_UNICODE_SCRIPT_HANGUL;
  }
  if (start && hangul) words.push_back({static_cast<int>(start - text), static_cast<int>(p - text)});
  return words;
}

// The width `word` takes in a layout that does not wrap (every word on one
// line), in Pango units.
int widthOf(PangoLayout* unwrapped, Word word) {
  int lineNumber = 0;
  int x = 0;
  pango_layout_index_to_line_x(unwrapped, word.start, FALSE, &lineNumber, &x);
  PangoLayoutLine* line = pango_layout_get_line_readonly(unwrapped, lineNumber);
  if (!line) return 0;
  int* ranges = nullptr;
  int count = 0;
  pango_layout_line_get_x_ranges(line, word.start, word.end, &ranges, &count);
  int width = 0;
  for (int i = 0; i < count; ++i) width += ranges[2 * i + 1] - ranges[2 * i];
  g_free(ranges);
  return width;
}

// Cuts a word wider than `room` into pieces that each fit, at places where
// Pango may break between characters. Kept whole, each piece starts the word
// on a line of its own and then fills whole lines, as a long Latin word does.
std::vector<Word> piecesOf(PangoLayout* unwrapped, Word word, int room) {
  const char* text = pango_layout_get_text(unwrapped);
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(unwrapped, &count);
  std::vector<Word> pieces;
  int start = word.start;
  int fit = start;
  glong offset = g_utf8_pointer_to_offset(text, text + word.start);
  for (const char* p = text + word.start; p < text + word.end;) {
    p = g_utf8_next_char(p);
    ++offset;
    const int at = static_cast<int>(p - text);
    if (at < word.end && (offset >= count || !attrs[offset].is_char_break)) continue;
    if (fit > start && widthOf(unwrapped, {start, at}) > room) {
      pieces.push_back({start, fit});
      start = fit;
    }
    fit = at;
  }
  if (start < word.end) pieces.push_back({start, word.end});
  return pieces;
}

}  // namespace

std::size_t TextKeyHash::operator()(const TextKey& k) const noexcept {
  std::size_t h = std::hash<std::string>{}(k.text);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<double>{}(k.font.size));
  mix(static_cast<std::size_t>(k.font.weight) | static_cast<std::size_t>(k.font.design) << 4 |
      static_cast<std::size_t>(k.font.italic) << 8 | static_cast<std::size_t>(k.alignment) << 10 |
      static_cast<std::size_t>(k.truncation) << 12 | static_cast<std::size_t>(k.font.monospacedDigits) << 14);
  mix(std::hash<double>{}(k.width));
  mix(static_cast<std::size_t>(k.maxLines));
  return h;
}

namespace {
// Font sizes come from callers; a NaN size would never equal itself as a
// cache key.
Font sane(Font f) {
  f.size = std::isfinite(f.size) ? std::clamp(f.size, 1.0, 1000.0) : 13.0;
  return f;
}
}  // namespace

TextKey textKey(const std::string& text, const Environment& env, ProposedSize p) {
  TextKey key{text, sane(env.font)};
  key.alignment = env.multilineTextAlignment;
  key.truncation = env.truncationMode;
  // Beyond a million points nothing wraps anyway; capping keeps Pango's
  // integer units from overflowing.
  if (p.width && std::isfinite(*p.width)) key.width = std::min(std::max(*p.width, 0.0), 1e6);
  if (key.width < 0) return key;
  int lines = env.lineLimit.value_or(0);
  if (p.height && std::isfinite(*p.height)) {
    const double lineHeight = TextEngine::current().lineHeight(env.font);
    const int fit = std::max(1, static_cast<int>(std::floor(std::min(*p.height / lineHeight, 1e6) + 1e-6)));
    lines = lines == 0 ? fit : std::min(lines, fit);
  }
  key.maxLines = lines;
  return key;
}

TextEngine& TextEngine::current() {
  thread_local const std::unique_ptr<TextEngine> engine = takePreloadedEngine();
  return *engine;
}

std::unique_ptr<TextEngine> TextEngine::make() { return std::unique_ptr<TextEngine>(new TextEngine()); }

TextEngine::TextEngine() {
  // A font map of our own, released with the engine, so the font caches go
  // with it instead of living on in the thread's default map.
  fontMap_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(fontMap_);
  // Unhinted metrics keep a layout the same size at every scale, so a
  // measurement made without a surface matches the drawing at 1× and 2×.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context_, FALSE);
}

TextEngine::~TextEngine() {
  clear();
  g_object_unref(context_);
  g_object_unref(fontMap_);
}

void TextEngine::clear() {
  for (auto& [key, e] : cache_) g_object_unref(e.layout);
  cache_.clear();
}

PangoFontDescription* TextEngine::describe(const Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family(font.design));
  pango_font_description_set_absolute_size(d, sane(font).size * PANGO_SCALE);
  pango_font_description_set_weight(d, pangoWeight(font.weight));
  if (font.italic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
  return d;
}

const TextEngine::Entry& TextEngine::entry(const TextKey& key) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (cache_.size() >= cacheLimit) clear();
  const LineMetrics metrics = lineMetrics(key.font);
  PangoLayout* layout = pango_layout_new(context_);
  PangoFontDescription* d = describe(key.font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  // Texts from outside (pasteboard, file names) may carry stray bytes. Pango
  // would warn on every layout and draw them as blanks; they read as U+FFFD,
  // as everywhere else in the app.
  if (unicode::isValidUtf8(key.text)) {
    pango_layout_set_text(layout, key.text.c_str(), static_cast<int>(key.text.size()));
  } else {
    const std::string repaired = unicode::repairedUtf8(key.text);
    pango_layout_set_text(layout, repaired.c_str(), static_cast<int>(repaired.size()));
  }
  PangoAttrList* list = attributes(key, pango_layout_get_text(layout));
  pango_layout_set_attributes(layout, list);
  pango_attr_list_unref(list);
  if (key.width >= 0) {
    pango_layout_set_width(layout, static_cast<int>(std::floor(key.width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (key.maxLines > 0) {
      pango_layout_set_height(layout, -key.maxLines);
      pango_layout_set_ellipsize(layout, key.truncation == TruncationMode::head     ? PANGO_ELLIPSIZE_START
                                         : key.truncation == TruncationMode::middle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                    : PANGO_ELLIPSIZE_END);
    }
  }
  pango_layout_set_alignment(layout, key.alignment == TextAlignment::center     ? PANGO_ALIGN_CENTER
                                     : key.alignment == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                                : PANGO_ALIGN_LEFT);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double lines = pango_layout_get_line_count(layout);
  Size size{std::ceil(static_cast<double>(logical.width) / PANGO_SCALE),
            std::ceil(lines * metrics.height / PANGO_SCALE)};
  if (key.width >= 0) size.width = std::min(size.width, std::ceil(key.width));
  return cache_.emplace(key, Entry{layout, size}).first->second;
}

PangoAttrList* TextEngine::attributes(const TextKey& key, const char* text) {
  PangoAttrList* list = pango_attr_list_new();
  if (key.font.monospacedDigits) pango_attr_list_insert(list, pango_attr_font_features_new("tnum=1"));
  if (key.width < 0) return list;
  const std::vector<Word> words = koreanWords(text);
  if (words.empty()) return list;
  // Korean breaks at spaces, as the platform's Hangul word priority has it.
  // A word wider than the line breaks within it all the same, so nothing is
  // pushed out of the frame; the widths come from the text laid out whole.
  auto keepWhole = [list](Word piece) {
    PangoAttribute* keep = pango_attr_allow_breaks_new(FALSE);
    keep->start_index = static_cast<guint>(piece.start);
    keep->end_index = static_cast<guint>(piece.end);
    pango_attr_list_insert(list, keep);
  };
  TextKey whole = key;
  whole.width = -1;
  whole.maxLines = 0;
  PangoLayout* unwrapped = entry(whole).layout;
  const int room = static_cast<int>(std::floor(key.width * PANGO_SCALE));
  PangoRectangle logical;
  pango_layout_get_extents(unwrapped, nullptr, &logical);
  if (logical.width <= room) return list;
  for (const Word& word : words) {
    if (widthOf(unwrapped, word) <= room) {
      keepWhole(word);
      continue;
    }
    for (const Word& piece : piecesOf(unwrapped, word, room)) keepWhole(piece);
  }
  return list;
}

PangoLayout* TextEngine::layout(const TextKey& key) { return entry(key).layout; }

Size TextEngine::measure(const TextKey& key) {
  if (auto it = sizes_.find(key); it != sizes_.end()) return it->second;
  if (sizes_.size() >= sizeCacheLimit) sizes_.clear();
  const Size size = entry(key).size;
  sizes_.emplace(key, size);
  return size;
}

double TextEngine::heightOfLines(const TextKey& key, int lines) {
  // Every line of a font has the same pitch, whatever the scripts on it.
  const int count = pango_layout_get_line_count(entry(key).layout);
  const int shown = std::clamp(lines, 1, std::max(count, 1));
  return std::ceil(static_cast<double>(shown * lineMetrics(key.font).height) / PANGO_SCALE);
}

void TextEngine::draw(cairo_t* cr, const TextKey& key, Point topLeft) {
  const LineMetrics metrics = lineMetrics(key.font);
  PangoLayout* layout = this->layout(key);
  // A centred or trailing layout starts its lines inside the wrap width; the
  // frame holds only the lines, so draw from their left edge.
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double left = topLeft.x - static_cast<double>(logical.x) / PANGO_SCALE;
  auto baseline = [&metrics](int line) { return metrics.ascent + static_cast<double>(line) * metrics.height; };
  // Pango gives a line the height of the tallest face on it, so a line of
  // Hangul (drawn by the CJK fallback) would stand taller and lower than a
  // Latin one. Text the primary face draws alone is already in place.
  bool inPlace = true;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  for (int line = 0; inPlace; ++line) {
    inPlace = pango_layout_iter_get_baseline(iter) == baseline(line);
    if (!pango_layout_iter_next_line(iter)) break;
  }
  pango_layout_iter_free(iter);
  if (inPlace) {
    cairo_move_to(cr, left, topLeft.y);
    pango_cairo_show_layout(cr, layout);
    return;
  }
  iter = pango_layout_get_iter(layout);
  int line = 0;
  do {
    PangoRectangle placed;
    pango_layout_iter_get_line_extents(iter, nullptr, &placed);
    cairo_move_to(cr, left + static_cast<double>(placed.x) / PANGO_SCALE, topLeft.y + baseline(line) / PANGO_SCALE);
    pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
    ++line;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

double TextEngine::lineHeight(const Font& requested) {
  // Unrounded: the number of lines that fit a height is counted against it,
  // and rounded heights of several lines would lose one.
  return static_cast<double>(lineMetrics(requested).height) / PANGO_SCALE;
}

TextEngine::LineMetrics TextEngine::lineMetrics(const Font& requested) {
  const Font font = sane(requested);
  const auto tag = std::tuple(font.size, font.design, font.weight, font.italic);
  if (auto it = lineMetrics_.find(tag); it != lineMetrics_.end()) return it->second;
  // The primary face draws Latin letters; its line is the font's line.
  PangoLayout* probe = pango_layout_new(context_);
  PangoFontDescription* d = describe(font);
  pango_layout_set_font_description(probe, d);
  pango_font_description_free(d);
  pango_layout_set_text(probe, "Ag", -1);
  PangoRectangle logical;
  pango_layout_get_extents(probe, nullptr, &logical);
  const LineMetrics metrics{pango_layout_get_baseline(probe), logical.height};
  g_object_unref(probe);
  lineMetrics_[tag] = metrics;
  return metrics;
}

}  // namespace platform::views::detail

#if defined(__SANITIZE_ADDRESS__)
// Pango matches fonts on a worker thread of its own and keeps fontconfig's
// font sets in caches that are never torn down; the leak checker would report
// them in every program that draws text. Only allocations made inside
// fontconfig are excused, so a layout or surface of ours left behind is still
// reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
