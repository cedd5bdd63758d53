#pragma once
// Text measurement and drawing through Pango. One engine per thread; layouts
// are cached by text, font and constraints, since panes measure the same
// texts many times per pass and again on every redraw.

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
  PangoLayout* layout(const TextKey& key);
  Size measure(const TextKey& key);
  double lineHeight(const Font& requested);
  // From the top of the layout for `key` to the bottom of its `lines`-th
  // line (all of them when it has fewer): lines of mixed scripts can be
  // taller than lineHeight.
  double heightOfLines(const TextKey& key, int lines);
  static PangoFontDescription* describe(const Font& font);

 private:
  TextEngine();
  struct Entry {
    PangoLayout* layout;
    Size size;
  };
  const Entry& entry(const TextKey& key);
  void clear();

  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  std::unordered_map<TextKey, Entry, TextKeyHash> cache_;
  // Sizes outlive their layouts: a long list measures far more texts per
  // pass than it draws, and measures them again on every redraw.
  std::unordered_map<TextKey, Size, TextKeyHash> sizes_;
  // By size, design and weight.
  std::map<std::tuple<double, FontDesign, FontWeight>, double> lineHeights_;
};

}  // namespace platform::views::detail
