// Which of the tool features' requests a URL from the Finder extension
// reaches, and what the log keeps of those it refuses.

#include "PommelboxUI/Pro/FinderRequestHandling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support/CapturedLog.h"

namespace pommelbox {
namespace {

// Records each call prefixed with its handler's name, so routing and order are checked as one
// list.
class RecordingFinderRequests final : public FinderRequestHandling {
 public:
  void handleNewFileRequest(const std::string& url) override { handled.push_back("newfile " + url); }
  void handleTerminalRequest(const std::string& url) override { handled.push_back("terminal " + url); }
  void handleCopyPathRequest(const std::string& url) override { handled.push_back("copypath " + url); }
  std::vector<std::string> handled;
};

TEST(FinderRequestHandling, RequestsGoToTheirHandlersOthersAreRefused) {
  RecordingFinderRequests requests;
  testing_support::CapturedLog log("app");
  const std::string newFile = "pommelbox://newfile?dir=%2FUsers%2Fme%2Fsecret&kind=txt";
  const std::string terminal = "pommelbox://terminal?dir=%2Ftmp";
  const std::string copy = "pommelbox://copypath?path=%2Ftmp%2Fa";
  const std::string capital = "pommelbox://Terminal?dir=%2FUsers%2Fme%2Fsecret";
  const std::string other = "pommelbox://format?dir=%2FUsers%2Fme%2Fsecret";
  const std::string noHost = "pommelbox:newfile?dir=%2FUsers%2Fme%2Fsecret";
  // The URLs go in a mixed order. Only newfile, terminal and copypath with that exact lowercase
  // host reach handlers; "Terminal", the unknown "format" and the host-less "pommelbox:newfile"
  // are refused and logged.
  for (const std::string& url : {newFile, capital, terminal, other, copy, noHost})
    dispatchFinderRequest(url, &requests);
  EXPECT_EQ(requests.handled,
            (std::vector<std::string>{"newfile " + newFile, "terminal " + terminal, "copypath " + copy}))
      << "each in order; the host compared exactly";
  EXPECT_EQ(log.count("refused a Finder request"), 3u) << log.text();
  // The query's folder path never reaches the log, whether its URL was handled or refused.
  EXPECT_EQ(log.text().find("secret"), std::string::npos) << "no query in the log";
}

// A known request with no handler is logged as ignored, while an unknown host is still logged as
// refused, one line each.
TEST(FinderRequestHandling, WithoutAHandlerTheRequestsAreLoggedAsIgnored) {
  testing_support::CapturedLog log("app");
  dispatchFinderRequest("pommelbox://newfile?dir=%2Ftmp&kind=folder", nullptr);
  dispatchFinderRequest("pommelbox://format?dir=%2Ftmp", nullptr);
  EXPECT_EQ(log.count("ignored: no tool features"), 1u) << log.text();
  EXPECT_EQ(log.count("refused a Finder request"), 1u) << log.text();
}

}  // namespace
}  // namespace pommelbox
