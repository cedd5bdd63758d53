#include "Platform/Views/FontPreload.h"

#include <pthread.h>

#include <mutex>
#include <system_error>

#include "Platform/Views/Internal/TextEnginePreload.h"

namespace platform::views {

FontPreload::FontPreload(std::vector<Font> fonts, std::string sample)
    : handoff_(std::make_shared<detail::TextEngineHandoff>()) {
  handoff_->thread = std::this_thread::get_id();
  if (!detail::offerEngine(handoff_)) return;
  try {
    thread_ = std::thread([handoff = handoff_, fonts = std::move(fonts), sample = std::move(sample)] {
      pthread_setname_np(pthread_self(), "font preload");
      detail::preloadEngine(*handoff, fonts, sample);
    });
  } catch (const std::system_error&) {
    // No thread to spare: the first text sets itself up, as without.
    detail::withdrawEngine(handoff_);
  }
}

FontPreload::~FontPreload() {
  if (!thread_.joinable()) return;
  detail::withdrawEngine(handoff_);
  {
    // Nobody waits for the rest.
    std::lock_guard lock(handoff_->mutex);
    handoff_->wanted = true;
  }
  thread_.join();
}

}  // namespace platform::views
