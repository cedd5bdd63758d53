#pragma once
// Text tables written into a temporary localisation folder, and the tables
// read from it, counting every file read.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/Files.h"
#include "PommelboxUI/L10n/L10nLanguage.h"
#include "PommelboxUI/L10n/LocalizationFiles.h"
#include "Support/TempDir.h"

namespace pommelbox {

// The tables as the source tree holds them, for tests that show the real
// texts while the app's resources are a folder of their own.
inline std::shared_ptr<LocalizationFiles> sourceTreeTables() {
  return std::make_shared<LocalizationFiles>(std::vector<std::string>{POMMELBOX_SOURCE_DIR "/Assets/Localization"});
}

class L10nFixture {
 public:
  // Writes `contents` as the language's Localizable.strings under `folder`
  // (a subfolder of the temporary one).
  void write(L10nLanguage language, const std::string& contents, const std::string& folder = "main") {
    const std::string lproj = platform::files::join(dir_.file(folder), std::string(code(language)) + ".lproj");
    ASSERT_TRUE(platform::files::createDirectories(lproj));
    ASSERT_TRUE(platform::files::writeAtomically(platform::files::join(lproj, "Localizable.strings"), contents, 0644));
  }

  std::string folder(const std::string& name = "main") const { return dir_.file(name); }

  std::shared_ptr<LocalizationFiles> files(std::vector<std::string> folders = {}) {
    if (folders.empty()) folders = {folder()};
    return std::make_shared<LocalizationFiles>(std::move(folders), [this](const std::string& path) {
      {
        const std::lock_guard<std::mutex> guard(lock_);
        ++reads_[path];
      }
      return platform::files::readFile(path);
    });
  }

  // How often a language's file under "main" was read.
  int reads(L10nLanguage language) {
    const std::lock_guard<std::mutex> guard(lock_);
    const std::string lproj = platform::files::join(folder(), std::string(code(language)) + ".lproj");
    return reads_[platform::files::join(lproj, "Localizable.strings")];
  }

 private:
  testing_support::TempDir dir_;
  std::mutex lock_;
  std::map<std::string, int> reads_;
};

}  // namespace pommelbox
