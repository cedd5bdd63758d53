#pragma once
// Puts the input method where the system finds it and sets it up through
// the input method's own command line.
//
// The app carries "PommelboxIME.app" among its resources. The installer
// copies it into the user's "Library/Input Methods" folder (through a
// staging folder beside it, replacing an older copy in one step), tells how
// far the input method is set up, tells when the installed copy's version
// differs from the carried one, shows the carried bundle in Finder, and
// runs the installed program with one flag ("--enable", "--is-enabled",
// "--select") to register, ask about and select its input source.
//
// Every answer is read from the disk, the bundles' property lists or the
// child program at the time of the call. Running the program blocks the
// caller until it ends or its time-out passes (5 s for the three uses); a
// program that runs too long is told to stop and killed, and is always
// reaped.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {
class WaitableClock;
class Workspace;
}  // namespace platform

namespace pommelbox {

class PommelIMEInstaller {
 public:
  enum class Status {
    notBundled,        // nothing installed, nothing carried to install
    notInstalled,      // nothing installed; a carried bundle exists
    needsInputSource,  // installed, but none of the enabled sources is the input method's
    ready,             // installed, and an enabled source is the input method's
  };

  class InstallError : public std::exception {
   public:
    struct CopyFailed {
      std::string description;  // the failing file operation's
      bool operator==(const CopyFailed&) const = default;
    };
    struct NotBundled {
      bool operator==(const NotBundled&) const = default;
    };
    using Value = std::variant<CopyFailed, NotBundled>;

    explicit InstallError(Value value);
    const Value& value() const { return value_; }
    template <class T>
    const T* as() const {
      return std::get_if<T>(&value_);
    }
    const char* what() const noexcept override { return what_.c_str(); }
    bool operator==(const InstallError& o) const { return value_ == o.value_; }

   private:
    Value value_;
    std::string what_;
  };

  // How long each of the three command-line uses may take.
  static constexpr double helperTimeout = 5.0;

  struct Dependencies {
    // Running copies of the input method are told to quit after an install;
    // the carried bundle is revealed there.
    std::shared_ptr<platform::Workspace> workspace;
    // What the command-line runs' time-outs are measured on; none: the
    // system's uptime.
    std::shared_ptr<platform::WaitableClock> clock;
    // Where what an interrupted install left goes: the user's trash
    // (PlatformServices::trashFolder()). Empty: such a leftover stops the
    // install, as it is never simply deleted.
    std::string trashFolder;
  };

  PommelIMEInstaller(std::optional<std::string> bundledURL, std::string installDirectory, Dependencies dependencies);

  // "Library/Input Methods" in this process's own home (HOME decides): it
  // answers for the process, on purpose. The app installs into the folder
  // its platform services give (PlatformServices::inputMethodsFolder()).
  static std::string defaultInstallDirectory();

  const std::optional<std::string>& bundledURL() const { return bundledURL_; }
  const std::string& installDirectory() const { return installDirectory_; }
  std::string installedURL() const;  // <installDirectory>/PommelboxIME.app
  std::string helperURL() const;     // <installed>/Contents/MacOS/PommelboxIME
  std::string stagingURL() const;    // <installDirectory>/.PommelboxIME-installing

  bool isBundled() const;
  bool isInstalled() const;
  // The carried and the installed bundle's "CFBundleVersion" differ (as
  // texts; a missing version is a value of its own). False unless both exist.
  bool updateAvailable() const;
  Status status(const std::vector<std::string>& enabledSourceIDs) const;

  // Copies the carried bundle into place, then asks running copies of the
  // input method to quit (without waiting). Throws InstallError.
  void install() const;

  // The installed bundle's "PommelIMECommandLine" is the Boolean true.
  bool supportsCommandLine() const;
  // Runs the installed program with `arguments`; its exit status, or none
  // when it does not support the command line, cannot be started, or does
  // not end within `timeout` seconds.
  std::optional<std::int32_t> runHelper(const std::vector<std::string>& arguments, double timeout) const;
  // "--enable" with the installed bundle's path; the answer is not looked at.
  void registerAndEnable() const;
  bool helperIsEnabled() const;
  bool helperSelect() const;

  // Shows the carried bundle selected in Finder; nothing without one.
  void revealBundled() const;

 private:
  std::optional<std::string> bundledURL_;
  std::string installDirectory_;
  Dependencies dependencies_;
};

}  // namespace pommelbox
