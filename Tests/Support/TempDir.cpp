/*
 * Makes uniquely named temporary folders with mkdtemp and removes them on destruction, and points
 * HOME at one of them for a TempHome's lifetime.
 */
#include "Support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pommelbox-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // remove_all needs write and search permission on a folder to unlink its entries, so the owner's
  // bits are added back first, on the top folder only.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

TempHome::TempHome() {
  if (const char* home = std::getenv("HOME")) previous_ = home;
  setenv("HOME", dir_.path().c_str(), 1);
}

TempHome::~TempHome() {
  if (previous_) {
    setenv("HOME", previous_->c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace testing_support
