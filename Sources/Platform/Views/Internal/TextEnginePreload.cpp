#include "Platform/Views/Internal/TextEnginePreload.h"

#include <algorithm>

#include "Platform/Views/Internal/TextEngine.h"

namespace platform::views::detail {

namespace {

// Offers waiting for their threads' first text; at most one per thread.
// Process-wide, as a thread's engine is: an offer is made and taken or
// withdrawn within the life of the preload that made it.
std::mutex offersMutex;
std::vector<std::shared_ptr<TextEngineHandoff>>& offers() {
  static auto* list = new std::vector<std::shared_ptr<TextEngineHandoff>>();
  return *list;
}

// Threads whose engine exists, so that a late offer is refused.
thread_local bool hasEngine = false;

}  // namespace

std::unique_ptr<TextEngine> takePreloadedEngine() {
  hasEngine = true;
  std::shared_ptr<TextEngineHandoff> handoff;
  {
    std::lock_guard lock(offersMutex);
    auto& list = offers();
    const auto mine =
        std::find_if(list.begin(), list.end(), [](const auto& h) { return h->thread == std::this_thread::get_id(); });
    if (mine != list.end()) {
      handoff = *mine;
      list.erase(mine);
    }
  }
  if (handoff) {
    std::unique_lock lock(handoff->mutex);
    handoff->wanted = true;
    handoff->finished.wait(lock, [&] { return handoff->done; });
    if (handoff->engine) return std::move(handoff->engine);
  }
  return TextEngine::make();
}

bool offerEngine(const std::shared_ptr<TextEngineHandoff>& handoff) {
  if (handoff->thread == std::this_thread::get_id() && hasEngine) return false;
  std::lock_guard lock(offersMutex);
  auto& list = offers();
  if (std::any_of(list.begin(), list.end(), [&](const auto& h) { return h->thread == handoff->thread; })) return false;
  list.push_back(handoff);
  return true;
}

void withdrawEngine(const std::shared_ptr<TextEngineHandoff>& handoff) {
  std::lock_guard lock(offersMutex);
  std::erase(offers(), handoff);
}

void preloadEngine(TextEngineHandoff& handoff, const std::vector<Font>& fonts, const std::string& sample) {
  std::unique_ptr<TextEngine> engine = TextEngine::make();
  for (const Font& font : fonts) {
    {
      std::lock_guard lock(handoff.mutex);
      if (handoff.wanted) break;
    }
    engine->measure({sample, font});
    engine->lineHeight(font);
  }
  std::lock_guard lock(handoff.mutex);
  handoff.engine = std::move(engine);
  handoff.done = true;
  handoff.finished.notify_all();
}

}  // namespace platform::views::detail
