#pragma once
// Sample files kept next to a folder's tests. Every test binary is compiled
// with POMMELBOX_TEST_DIR naming its own folder.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// The bytes of the file; empty when it cannot be read.
inline std::string fixture(const char* name) {
  std::ifstream in(std::filesystem::path(POMMELBOX_TEST_DIR) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
