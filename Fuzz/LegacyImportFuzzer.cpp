// The first launch imports the earlier product's preferences file and rule
// file, both left on disk by another program: any bytes there must be read
// or ignored, the import must take exactly the values that file holds for
// the listed keys, and the rule file must arrive byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "PommelboxCore/Config/LegacyMigration.h"
#include "PommelboxCore/Config/RuleStore.h"

namespace fs = std::filesystem;
namespace migration = pommelbox::LegacyMigration;

namespace {

fs::path home;

void write(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "legacy-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  home = pattern;
  setenv("HOME", pattern.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& entry : fs::directory_iterator(home)) fs::remove_all(entry.path());
  const fs::path support = home / "Library/Application Support";
  write(home / "Library/Preferences" / (std::string(migration::legacyBundleID) + ".json"), data, size);
  write(migration::legacyConfigPath(support.string()), data, size);

  const auto ours = platform::DefaultsDomain::ephemeral();
  const auto legacy = platform::DefaultsDomain::foreign(migration::legacyBundleID, platform::paths::preferences());
  migration::runAtLaunch(*ours, legacy.get(), support.string());

  if (contents(pommelbox::RuleStore::defaultFilePath(support.string())) !=
      std::string(reinterpret_cast<const char*>(data), size)) {
    std::abort();
  }
  const platform::PlistValue::Dictionary theirs = legacy->dictionaryRepresentation();
  for (const char* key : migration::defaultsKeys) {
    const auto it = theirs.find(key);
    const auto taken = ours->object(key);
    if (it == theirs.end() ? taken.has_value() : (!taken || !(*taken == it->second))) std::abort();
  }
  return 0;
}
