/*
 * Tests that FeedbackLink::url parses as an https address with a host, and that FeedbackLink::open
 * hands exactly that URL, once, to the workspace.
 */
#include "PommelboxUI/Shared/FeedbackLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Url.h"

namespace pommelbox {
namespace {

TEST(FeedbackLink, OpensTheFeedbackPageThroughTheWorkspace) {
  const auto page = platform::UrlComponents::parse(FeedbackLink::url);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->scheme, "https");
  EXPECT_TRUE(page->host && !page->host->empty());

  platform::Workspace workspace;
  FeedbackLink::open(workspace);
  EXPECT_EQ(platform::controlOf(workspace).openedURLs(), std::vector<std::string>{std::string(FeedbackLink::url)});
}

}  // namespace
}  // namespace pommelbox
