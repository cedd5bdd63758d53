/*
 * Installs the carried input-method bundle by copying it into a staging folder and then moving or
 * swapping it into the install directory, reporting failures as InstallError. The same paths
 * derive from installDirectory_, so installedURL, helperURL and stagingURL always agree. Status
 * and update checks read the disk and the bundles' CFBundleVersion on each call. The helper calls
 * launch the installed program only when its Info dictionary opts in, wait with a time-out on the
 * injected clock, and map the result to an exit code.
 */
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ChildProcess.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/Process.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"

namespace pommelbox {

namespace {

namespace files = platform::files;

const platform::Logger& installerLog() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "IMEInstaller"};
  return log;
}

// A missing bundle or key gives none, which compares equal only to another none.
std::optional<std::string> version(const std::string& bundlePath) {
  return platform::bundle::text(platform::bundle::infoDictionary(bundlePath), "CFBundleVersion");
}

std::string describe(const PommelIMEInstaller::InstallError::Value& value) {
  if (const auto* failed = std::get_if<PommelIMEInstaller::InstallError::CopyFailed>(&value)) {
    return "the input method could not be copied: " + failed->description;
  }
  return "the app carries no input method";
}

[[noreturn]] void copyFailed(const std::string& description) {
  throw PommelIMEInstaller::InstallError(PommelIMEInstaller::InstallError::CopyFailed{description});
}

}  // namespace

// value_ is declared before what_, so it is already initialized when describe reads it.
PommelIMEInstaller::InstallError::InstallError(Value value) : value_(std::move(value)), what_(describe(value_)) {}

PommelIMEInstaller::PommelIMEInstaller(std::optional<std::string> bundledURL, std::string installDirectory,
                                       Dependencies dependencies)
    : bundledURL_(std::move(bundledURL)),
      installDirectory_(std::move(installDirectory)),
      dependencies_(std::move(dependencies)) {}

std::string PommelIMEInstaller::defaultInstallDirectory() { return platform::paths::inputMethods(); }

std::string PommelIMEInstaller::installedURL() const {
  return files::join(installDirectory_, PommelIMEBridge::bundleFileName);
}

std::string PommelIMEInstaller::helperURL() const { return files::join(installedURL(), "Contents/MacOS/PommelboxIME"); }

std::string PommelIMEInstaller::stagingURL() const {
  return files::join(installDirectory_, ".PommelboxIME-installing");
}

bool PommelIMEInstaller::isBundled() const { return bundledURL_ && files::exists(*bundledURL_); }

bool PommelIMEInstaller::isInstalled() const { return files::exists(installedURL()); }

bool PommelIMEInstaller::updateAvailable() const {
  if (!isBundled() || !isInstalled()) return false;
  // Any textual difference counts, so an older carried version also reports an update.
  return version(*bundledURL_) != version(installedURL());
}

PommelIMEInstaller::Status PommelIMEInstaller::status(const std::vector<std::string>& enabledSourceIDs) const {
  if (!isInstalled()) return isBundled() ? Status::notInstalled : Status::notBundled;
  for (const std::string& id : enabledSourceIDs) {
    // A prefix match accepts any enabled source of the input method, not one exact identifier.
    if (id.starts_with(PommelIMEBridge::sourceIDPrefix)) return Status::ready;
  }
  return Status::needsInputSource;
}

void PommelIMEInstaller::install() const {
  if (!isBundled()) throw InstallError(InstallError::NotBundled{});
  // The install directory is made first, so the staging folder and the final bundle have a parent.
  if (const platform::Result<> made = files::createPrivateDirectories(installDirectory_); !made) {
    copyFailed(made.error().message);
  }
  // An install that was interrupted left its staging folder behind.
  if (!files::isMissing(stagingURL())) {
    if (const platform::Result<std::string> trashed = files::moveToTrash(stagingURL(), dependencies_.trashFolder);
        !trashed) {
      copyFailed(trashed.error().message);
    }
  }
  if (const platform::Result<> copied = files::copyTree(*bundledURL_, stagingURL()); !copied) {
    copyFailed(copied.error().message);
  }
  // A first install moves the staging copy into place; otherwise the existing bundle is replaced
  // as a whole.
  const platform::Result<> replaced = files::isMissing(installedURL())
                                          ? files::moveItem(stagingURL(), installedURL())
                                          : files::replaceDirectory(stagingURL(), installedURL());
  if (!replaced) copyFailed(replaced.error().message);
  installerLog().notice("installed the input method in {}", {platform::pub(installDirectory_)});
  // A copy still running is the old program: it quits, and the system
  // starts the new one when it is next needed.
  if (dependencies_.workspace) {
    // Every running process with the input method's bundle ID is asked to terminate; the call does
    // not wait for them to exit.
    for (const auto& running : dependencies_.workspace->runningApplications(std::string(PommelIMEBridge::bundleID))) {
      running.terminate();
    }
  }
}

bool PommelIMEInstaller::supportsCommandLine() const {
  const auto info = platform::bundle::infoDictionary(installedURL());
  if (!info) return false;
  const auto flag = info->find("PommelIMECommandLine");
  // boolValue yields none for a non-Boolean value, so only a real true passes; a string "YES" does
  // not.
  return flag != info->end() && flag->second.boolValue() == true;
}

std::optional<std::int32_t> PommelIMEInstaller::runHelper(const std::vector<std::string>& arguments,
                                                          double timeout) const {
  if (!supportsCommandLine()) return std::nullopt;
  std::unique_ptr<platform::ChildProcess> child;
  try {
    child = platform::ChildProcess::launch({.program = helperURL(), .arguments = arguments});
  } catch (const platform::Process::LaunchError& error) {
    installerLog().error("cannot run the input method's command line: {}", {platform::pub(error.what())});
    return std::nullopt;
  }
  const auto exit = child->waitFor(timeout, dependencies_.clock.get());
  if (!exit) {
    installerLog().error("the input method's command line did not finish in time");
    child->terminate();
    return std::nullopt;  // dropping the child kills and reaps what is left
  }
  using Termination = platform::ChildProcess::Exit::Termination;
  // A child killed by a signal answers with the signal number, so callers comparing with 0 treat
  // it as failure.
  return exit->termination == Termination::exited ? exit->exitCode : exit->signal;
}

void PommelIMEInstaller::registerAndEnable() const { (void)runHelper({"--enable", installedURL()}, helperTimeout); }

// None also fails the comparison, so an unsupported or timed-out helper reads as not enabled.
bool PommelIMEInstaller::helperIsEnabled() const { return runHelper({"--is-enabled"}, helperTimeout) == 0; }

bool PommelIMEInstaller::helperSelect() const { return runHelper({"--select"}, helperTimeout) == 0; }

void PommelIMEInstaller::revealBundled() const {
  if (isBundled() && dependencies_.workspace) dependencies_.workspace->activateFileViewerSelecting({*bundledURL_});
}

}  // namespace pommelbox
