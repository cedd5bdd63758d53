/*
 * Launches the scripting tool on the opener's serial queue and reports a failed run back on the
 * main queue.
 */
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Process.h"

namespace pommelbox {

LiveForceQuitOpener::LiveForceQuitOpener(platform::WeakDispatchQueue mainQueue, Options options)
    : mainQueue_(mainQueue),
      options_(std::move(options)),
      queue_(std::make_unique<platform::DispatchQueue>("net.pommelfield.pommelbox.forceQuit")) {}

LiveForceQuitOpener::~LiveForceQuitOpener() = default;

void LiveForceQuitOpener::openForceQuit() {
  const platform::Process::Request request{.program = options_.program,
                                           .arguments = {"-e", std::string(script)},
                                           .standardOutput = platform::Process::Output::null,
                                           .standardError = platform::Process::Output::null,
                                           .timeout = options_.timeout};
  // The request is built on the caller's thread and copied into the job, so the job needs nothing
  // from the opener until it reports.
  queue_->async([request, weak = weak_from_this(), mainQueue = mainQueue_] {
    bool succeeded = false;
    try {
      succeeded = platform::Process::run(request).succeeded();
    } catch (const platform::Process::LaunchError&) {}
    if (succeeded) return;
    // A launch error and any run that did not succeed both end here; the weak pointer lets a
    // destroyed opener skip the report.
    mainQueue.async([weak] {
      const auto opener = weak.lock();
      if (opener && opener->onFailure_) opener->onFailure_();
    });
  });
}

}  // namespace pommelbox
