#pragma once
// An input-method bundle as the build makes one, for the installer to copy:
// a property list with the command line on and a version, and a program
// that ends at once.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace pommelbox::ime_test {

inline void makeBundle(const std::string& path, const std::string& version) {
  std::filesystem::create_directories(path + "/Contents/MacOS");
  std::ofstream(path + "/Contents/Info.plist")
      << R"({"PommelIMECommandLine": true, "CFBundleVersion": ")" << version << R"("})";
  const std::string program = path + "/Contents/MacOS/PommelboxIME";
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  ::chmod(program.c_str(), 0755);
}

}  // namespace pommelbox::ime_test
