#pragma once
// Text set up before it is needed. The first text a thread lays out waits
// for the font configuration to be read, for the fonts of each size and
// weight to be matched and for their faces to be opened: tens of
// milliseconds, which the app would otherwise spend on its main thread in
// the first menu it opens or the first window it shows. A preload does that
// work on a thread of its own for the thread that makes it, while that one
// goes on with its launch: it lays out a sample text (in the scripts the
// program will show) in each of the fonts it is given, in order, and hands
// what it built (the
// thread's text engine, those fonts matched and loaded) to the first text
// that thread lays out. That text waits for the font in progress and the
// preload stops there. What is laid out is the same as without a preload.
//
//   platform::views::FontPreload preload({views::Font::system(14), views::Font(views::TextStyle::body)}, "Ag 한글");
//   ...                        // the rest of the launch, on this thread
//   host.contentSize();        // the first text: takes the preloaded engine
//
// Destroying it waits for its thread; an engine nobody took goes with it. A
// thread that has laid out text already, or has a preload, gets none.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Views/Font.h"

namespace platform::views {

namespace detail {
struct TextEngineHandoff;
}

class FontPreload {
 public:
  FontPreload(std::vector<Font> fonts, std::string sample);
  ~FontPreload();
  FontPreload(const FontPreload&) = delete;
  FontPreload& operator=(const FontPreload&) = delete;

 private:
  std::shared_ptr<detail::TextEngineHandoff> handoff_;
  std::thread thread_;
};

}  // namespace platform::views
