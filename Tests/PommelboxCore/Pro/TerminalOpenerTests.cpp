/*
 * Checks that TerminalOpener passes a folder to the configured program as its own final argument
 * with no shell in between. It rejects folders that are not plain absolute paths, and reports
 * failure when the program exits nonzero, is missing, or outlives the timeout.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Pro/TerminalOpener.h"
#include "Support/TempDir.h"

using namespace pommelbox;

TEST(TerminalOpener, RunsTheProgramWithTheFolderAsLastArgument) {
  testing_support::TempDir dir;
  const std::string log = dir.file("args");
  const std::string ok = dir.file("open-ok");
  ASSERT_TRUE(platform::files::writeAtomically(
      ok, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '" + log + "'; done\necho chatty\necho noisy >&2\n",
      0755));
  const std::string failing = dir.file("open-fail");
  ASSERT_TRUE(platform::files::writeAtomically(failing, "#!/bin/sh\nexit 1\n", 0755));
  const std::string hanging = dir.file("open-hang");
  ASSERT_TRUE(platform::files::writeAtomically(hanging, "#!/bin/sh\nexec sleep 30\n", 0755));

  const TerminalOpener opener({.program = ok});
  // Spaces, a semicolon and a command substitution arrive verbatim inside one argument, and no
  // file named pwned is created.
  EXPECT_TRUE(opener.open("/Users/me/a b;$(touch pwned)"));
  EXPECT_EQ(platform::files::readFile(log), "[-b][com.apple.Terminal][/Users/me/a b;$(touch pwned)]");
  EXPECT_FALSE(platform::files::exists("pwned"));

  // A folder that is no plain absolute path never reaches the program.
  for (const char* folder : {"-a", "relative", "/a\nb", ""}) EXPECT_FALSE(opener.open(folder)) << folder;
  // The log is unchanged, so none of the rejected folders ran the script.
  EXPECT_EQ(platform::files::readFile(log), "[-b][com.apple.Terminal][/Users/me/a b;$(touch pwned)]");

  EXPECT_FALSE(TerminalOpener({.program = failing}).open("/tmp"));
  EXPECT_FALSE(TerminalOpener({.program = dir.file("missing")}).open("/tmp"));
  // The script sleeps 30 seconds, so with a 0.2 timeout open returns false instead of waiting for
  // it.
  EXPECT_FALSE(TerminalOpener({.program = hanging, .timeout = 0.2}).open("/tmp"));
}
