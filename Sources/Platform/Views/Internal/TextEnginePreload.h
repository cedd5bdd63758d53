#pragma once
// A thread's text engine built ahead on another thread (FontPreload.h) and
// handed to the first text the thread lays out.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Views/Font.h"
#include "Platform/Views/Internal/TextEngine.h"

namespace platform::views::detail {

// An engine a preload builds for one thread, until that thread takes it.
struct TextEngineHandoff {
  std::thread::id thread;
  std::mutex mutex;
  std::condition_variable finished;
  bool wanted = false;  // the thread has text to lay out: the preload stops
  bool done = false;    // the preload has stopped; `engine` is what it built
  std::unique_ptr<TextEngine> engine;
};

// For TextEngine::current(), once per thread: the engine offered to the
// calling thread (waiting for the font in progress), else a new one.
std::unique_ptr<TextEngine> takePreloadedEngine();

// Offers `handoff` to its thread's first text; false when that thread
// already has an engine or an offer. withdrawEngine() takes an offer back
// unless the thread took it.
bool offerEngine(const std::shared_ptr<TextEngineHandoff>& handoff);
void withdrawEngine(const std::shared_ptr<TextEngineHandoff>& handoff);

// Builds the engine of `handoff` on the calling thread, laying out `sample`
// in each of `fonts` in turn until its thread wants it.
void preloadEngine(TextEngineHandoff& handoff, const std::vector<Font>& fonts, const std::string& sample);

}  // namespace platform::views::detail
