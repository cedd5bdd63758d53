#include "Platform/MappedFile/MappedFile.h"

#include <fstream>
#include <system_error>

#include <gtest/gtest.h>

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
}

}  // namespace
}  // namespace platform
