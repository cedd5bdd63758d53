/*
 * Runs one of three input-source actions chosen by the argument after the program path, and maps
 * each success to exit status 0 and each failure to 1. It answers none when the flag is not one of
 * them.
 */
#include "PommelboxCore/IMEBridge/PommelIMECommandLine.h"

#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"

namespace pommelbox::PommelIMECommandLine {

namespace {

void turnRunLoop(platform::RunLoop* loop, double seconds) {
  if (loop != nullptr) loop->runUntil(loop->now() + seconds);
}

}  // namespace

bool isCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return false;
  const std::string& flag = arguments[1];
  return flag == isEnabledFlag || flag == enableFlag || flag == selectFlag;
}

std::optional<std::int32_t> run(const std::vector<std::string>& arguments, const Dependencies& dependencies) {
  if (arguments.size() < 2) return std::nullopt;
  const std::string& flag = arguments[1];
  // The catalog must be set; it is dereferenced whatever the flag is.
  const InputSourceCatalog& catalog = *dependencies.catalog;
  const std::string id(PommelIMEBridge::inputSourceID);
  if (flag == isEnabledFlag) return catalog.isEnabled(id) ? 0 : 1;
  if (flag == enableFlag) {
    // The path is the installer's own; whether it registered is told by
    // whether the source can be enabled afterwards.
    if (arguments.size() >= 3) (void)catalog.registerBundle(arguments[2]);
    // The status is taken before the run loop turns, so a null loop skips the wait without
    // changing the answer; {prog, --enable, /b} registers /b, enables, then waits 0.5 s.
    const std::int32_t status = catalog.enable(id) ? 0 : 1;
    turnRunLoop(dependencies.loop, 0.5);
    return status;
  }
  if (flag == selectFlag) {
    const std::int32_t status = catalog.selectInstalled(id) ? 0 : 1;
    turnRunLoop(dependencies.loop, 0.3);
    return status;
  }
  return std::nullopt;
}

}  // namespace pommelbox::PommelIMECommandLine
