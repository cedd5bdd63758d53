#pragma once
// The render tool over a test's own services: English texts, a temporary
// folder for the preview rule files, the services' clocks and defaults
// (in memory, as the render tool's are) and a folder where the previews'
// machines are made, each with its own home and stores, as the render tool
// has.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/Foundation/DefaultsSeed.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/RenderUI/PreviewData.h"
#include "PommelboxUI/RenderUI/RenderUI.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox::render_test {

class RenderFixture : public ::testing::Test {
 protected:
  // Seeded: the defaults are copied from the files of the (temporary)
  // home HOME names, and kept in memory, as the render tool has them;
  // otherwise in memory from empty.
  explicit RenderFixture(bool seeded = false) : seeded_(seeded) { reseed(); }

  // The services made again, their defaults seeded from the files as they
  // are now (a test writes the user's settings first).
  void reseed() {
    machines_.reset();
    services_.reset();
    const std::string seed = seeded_ ? home_.path() + "/Library/Preferences" : std::string();
    services_ = std::make_unique<platform::PlatformServices>(platform::PlatformServices::Options{
        .ephemeralDefaults = true,
        .defaultsSeed = seeded_ ? std::make_shared<platform::DefaultsSeed>(seed) : nullptr,
        .applicationSupportFolder = support()});
    services_->bindMainThread();
    machines_ = std::make_shared<PreviewData::Machines>(
        PreviewData::Machines::Options{.folder = support(), .defaultsSeedFolder = seed});
  }

  // Where the machines the previews are drawn over are made.
  std::string support() const { return tmp_.file("support"); }

  PreviewData::Context context(std::shared_ptr<std::vector<std::string>> made = nullptr) {
    return {.machines = machines_,
            .temporaryFolder = tmp_.path(),
            .environment = DiagnosticsEnvironment::live(),
            .madeFolders = std::move(made)};
  }

  // The preview folders named in `made`, removed.
  static void removeFolders(std::vector<std::string>& made) {
    for (const std::string& folder : made) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
    made.clear();
  }

  testing_support::TempHome home_;
  testing_support::TempDir tmp_;
  testing_support::ScopedEnvironment tmpdir_{"TMPDIR", tmp_.path().c_str()};
  L10n::Override english_{L10nLanguage::en};
  bool seeded_;
  std::unique_ptr<platform::PlatformServices> services_;
  std::shared_ptr<PreviewData::Machines> machines_;
};

}  // namespace pommelbox::render_test
