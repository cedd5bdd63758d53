#include "Platform/Views/FontPreload.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace font_preload_tests {

using namespace platform::views;

namespace {

// Texts in fonts the preloads below load and in one they do not.
struct Sample {
  std::string text;
  Font font;
};
const std::vector<Sample> samples = {
    {"Quit Pommelbox", Font::system(14)},
    {"영어 입력 중", Font::system(13, FontWeight::medium)},
    {"Keyboard 키보드", Font(TextStyle::headline)},
    {"Not preloaded", Font::system(27, FontWeight::light)},
};
const std::string sampleText = "Ag 한글";
const std::vector<Font> preloaded = {Font::system(14), Font::system(13, FontWeight::medium), Font(TextStyle::headline)};

std::vector<Size> sizesOfSamples() {
  std::vector<Size> sizes;
  for (const Sample& sample : samples) {
    ViewHost host({1000, 1000}, [&] { return Text(sample.text).font(sample.font).fixedSize(); });
    sizes.push_back(host.contentSize());
  }
  return sizes;
}

// Runs `body` on a thread of its own, which starts without a text engine.
template <class Body>
void onNewThread(Body body) {
  std::thread(body).join();
}

}  // namespace

// The engine a preload built is the one its thread lays out with: the same
// sizes as an engine made by the first text, and the thread's later texts
// in fonts it did not load as well.
TEST(FontPreload, TheThreadThatMadeItLaysOutAsWithoutIt) {
  std::vector<Size> expected;
  onNewThread([&] { expected = sizesOfSamples(); });
  ASSERT_EQ(expected.size(), samples.size());
  for (const Size& size : expected) EXPECT_GT(size.width, 0);

  struct Case {
    const char* name;
    std::function<std::vector<Size>()> layOut;
  };
  const std::vector<Case> cases = {
      {"text at once, while the preload runs",
       [] {
         FontPreload preload(preloaded, sampleText);
         return sizesOfSamples();
       }},
      {"text after the preload has gone, unused",
       [] {
         { FontPreload preload(preloaded, sampleText); }
         return sizesOfSamples();
       }},
      {"a second preload, refused while the first waits",
       [] {
         FontPreload first(preloaded, sampleText);
         FontPreload second({Font::system(40)}, sampleText);
         return sizesOfSamples();
       }},
      {"a preload after the thread's first text",
       [] {
         std::vector<Size> before = sizesOfSamples();
         FontPreload late(preloaded, sampleText);
         std::vector<Size> after = sizesOfSamples();
         return before == after ? after : std::vector<Size>{};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Size> sizes;
    onNewThread([&] { sizes = c.layOut(); });
    EXPECT_EQ(sizes, expected);
  }
}

// A preload is for the thread that made it: others lay out with engines of
// their own meanwhile, and it waits for its own thread's first text.
TEST(FontPreload, OtherThreadsKeepTheirOwnEngines) {
  std::vector<Size> expected;
  onNewThread([&] { expected = sizesOfSamples(); });

  std::vector<Size> owner;
  std::vector<Size> others;
  onNewThread([&] {
    FontPreload preload(preloaded, sampleText);
    onNewThread([&] { others = sizesOfSamples(); });
    owner = sizesOfSamples();
  });
  EXPECT_EQ(others, expected);
  EXPECT_EQ(owner, expected);
}

}  // namespace font_preload_tests
