/*
 * Checks that MappedFile exposes a regular file's bytes through data() and size(), gives size 0
 * for an empty file, and throws std::system_error for a missing path, a directory and a FIFO.
 */
#include "Platform/MappedFile/MappedFile.h"

#include <fstream>
#include <system_error>

#include <gtest/gtest.h>

#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

TEST(MappedFileTests, MapsContentsAndRefusesWhatIsNotAFile) {
  testing_support::TempDir dir;
  std::ofstream(dir.file("f")) << "contents";
  const MappedFile file(dir.file("f"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), file.size()), "contents");
  std::ofstream(dir.file("empty")).flush();
  EXPECT_EQ(MappedFile(dir.file("empty")).size(), 0u);
  EXPECT_THROW(MappedFile(dir.file("missing")), std::system_error);
  EXPECT_THROW(MappedFile(dir.path()), std::system_error);

  // A FIFO is refused, not opened for a read that waits for a writer.
  ASSERT_TRUE(testing_support::makeFifo(dir.file("fifo")));
  bool refused = false;
  // timeToRun gives no value when the call does not return, which the ASSERT below reports as a
  // hang; a call that did return must also beat kPromptly and must have thrown.
  const auto took = testing_support::timeToRun([&] {
    try {
      MappedFile fifo(dir.file("fifo"));
    } catch (const std::system_error&) {
      refused = true;
    }
  });
  ASSERT_TRUE(took) << "hangs";
  EXPECT_LT(*took, testing_support::kPromptly);
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace platform
