// The live tool runner over real child processes: what it hands back for a
// tool that prints, fails, is missing, hangs or floods its output.

#include "Platform/Foundation/ToolRunner.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LiveToolRunner, GivesTheOutputOrNothing) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
    std::optional<std::string> output;
  } cases[] = {
      {"prints", "/bin/sh", {"-c", "printf 'Now drawing from'; printf oops >&2"}, "Now drawing from"},
      {"fails after printing", "/bin/sh", {"-c", "printf partial; exit 3"}, "partial"},
      {"prints nothing", "/bin/sh", {"-c", "exit 0"}, ""},
      {"is missing", "/usr/sbin/no-such-tool", {"-json"}, std::nullopt},
      {"hangs", "/bin/sh", {"-c", "printf early; exec sleep 30"}, std::nullopt},
      // Arguments are the program's, never a shell's.
      {"gets odd arguments", "/usr/bin/printf", {"%s", "; rm -rf ~ $(id)"}, "; rm -rf ~ $(id)"},
  };
  LiveToolRunner runner;
  for (const Case& c : cases) EXPECT_EQ(runner.run(c.program, c.arguments, 0.5), c.output) << c.what;
}

TEST(LiveToolRunner, OutputOverTheCapIsCutThere) {
  LiveToolRunner runner;
  const auto output = runner.run("/bin/sh", {"-c", "head -c 20000000 /dev/zero"}, 20);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->size(), 16u * 1024 * 1024);
}

}  // namespace
}  // namespace platform
