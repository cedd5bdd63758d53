#pragma once
// The three requests the Finder extension sends the app as "pommelbox" URLs:
// a new file or folder, a terminal at a folder, a copied path. The tool
// features carry them out; each handler reads and checks the URL's query
// itself. The app hands a URL on only once it has checked who sent it and
// that its host is one of the three.

#include <string>

namespace pommelbox {

class FinderRequestHandling {
 public:
  virtual ~FinderRequestHandling() = default;
  // Host "newfile".
  virtual void handleNewFileRequest(const std::string& url) = 0;
  // Host "terminal".
  virtual void handleTerminalRequest(const std::string& url) = 0;
  // Host "copypath".
  virtual void handleCopyPathRequest(const std::string& url) = 0;
};

// Hands the URL to the handler's request for its host, compared exactly.
// Any other host is refused (and logged without the query, which may hold
// paths); without a handler, one of the three is logged as ignored.
void dispatchFinderRequest(const std::string& url, FinderRequestHandling* handler);

}  // namespace pommelbox
