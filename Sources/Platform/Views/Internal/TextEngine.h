#pragma once
// Text measurement and drawing through Pango. One engine per thread; layouts
// are cached by text, font and constraints, since panes measure the same
// texts many times per pass and again on every redraw.
//
// Two rules keep Korean text reading as it should:
// - Korean breaks at spaces: a wrapped line never ends inside a word that
//   holds Hangul, unless that word alone is wider than the line, which then
//   breaks within it as any text would. Other scripts break as Pango decides.
// - Every line of a font has that font's height and baseline, whatever
//   fallback fonts draw its characters, so a Korean label is as high as a
//   Latin one and sits at the same place in its row.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include <pango/pangocairo.h>

#include "Platform/Views/Environment.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/Geometry.h"

namespace platform::views::detail {

struct TextKey {
  std::string text;
  Font font;
  double width = -1;  // wrap width; negative: one paragraph per line, no wrapping
  int maxLines = 0;   // 0: unlimited
  TextAlignment alignment = TextAlignment::leading;
  TruncationMode truncation = TruncationMode::tail;
  bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
  std::size_t operator()(const TextKey& k) const noexcept;
};

// The constraints a text is laid out under for a proposal: wrapped to a
// finite width, cut to the lines that fit a finite height and to its limit.
TextKey textKey(const std::string& text, const Environment& env, ProposedSize proposal);

class TextEngine {
 public:
  // The calling thread's engine: the one a preload built for the thread
  // (TextEnginePreload.h), else one made by its first text.
  static TextEngine& current();
  // A new engine, for a thread that has none yet.
  static std::unique_ptr<TextEngine> make();
  ~TextEngine();

  // The layout for `key`, owned by the engine and valid until the next call.
  // Its lines are placed by Pango; `draw` puts them at the font's own line
  // pitch, which `measure` counts.
  PangoLayout* layout(const TextKey& key);
  Size measure(const TextKey& key);
  // Draws the lines of `key` with the left edge of the widest one at
  // `topLeft.x` and the top of the first at `topLeft.y`, in the current
  // source.
  void draw(cairo_t* cr, const TextKey& key, Point topLeft);
  double lineHeight(const Font& requested);
  // From the top of the layout for `key` to the bottom of its `lines`-th
  // line (all of them when it has fewer).
  double heightOfLines(const TextKey& key, int lines);
  static PangoFontDescription* describe(const Font& font);

 private:
  TextEngine();
  struct Entry {
    PangoLayout* layout;
    Size size;
  };
  // In Pango units, from the font's primary face.
  struct LineMetrics {
    int ascent = 0;
    int height = 0;
  };
  const Entry& entry(const TextKey& key);
  PangoAttrList* attributes(const TextKey& key, const char* text);
  LineMetrics lineMetrics(const Font& font);
  void clear();

  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  std::unordered_map<TextKey, Entry, TextKeyHash> cache_;
  // Sizes outlive their layouts: a long list measures far more texts per
  // pass than it draws, and measures them again on every redraw.
  std::unordered_map<TextKey, Size, TextKeyHash> sizes_;
  // By size, design, weight and slant.
  std::map<std::tuple<double, FontDesign, FontWeight, bool>, LineMetrics> lineMetrics_;
};

}  // namespace platform::views::detail
