#include "PommelboxUI/Pro/FinderRequestHandling.h"

#include <optional>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Url.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/NewFile.h"

namespace pommelbox {

namespace {

const platform::Logger& finderRequestLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "app"};
  return logger;
}

}  // namespace

void dispatchFinderRequest(const std::string& url, FinderRequestHandling* handler) {
  const auto components = platform::UrlComponents::parse(url);
  const std::optional<std::string> host = components ? components->host : std::nullopt;
  if (host == NewFile::host) {
    if (handler) handler->handleNewFileRequest(url);
  } else if (host == FinderTerminal::host) {
    if (handler) handler->handleTerminalRequest(url);
  } else if (host == FinderCopyPath::host) {
    if (handler) handler->handleCopyPathRequest(url);
  } else {
    // Not one of the extension's three requests: nothing is made, opened
    // or copied for it. Its query may hold paths, so it stays out of the log.
    finderRequestLog().error("refused a Finder request with an unknown host: {}",
                             {platform::priv(host.value_or("(none)"))});
    return;
  }
  if (!handler) finderRequestLog().notice("Finder request {} ignored: no tool features", {platform::pub(*host)});
}

}  // namespace pommelbox
