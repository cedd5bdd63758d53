#pragma once
// The app's own login item: whether the app starts when the user logs in.
//
// On this system the login item is the user's XDG autostart entry
// "<config home>/autostart/net.pommelfield.pommelbox.desktop", which the
// desktop session reads at login; the config home is the one the platform
// services give (PlatformServices::configHomeFolder()). The entry is real:
// registering writes it, unregistering removes it, and the status is read
// from the file system at every call, so a change made by hand or by
// another copy of the app shows at once. An entry that is present means
// enabled; none means not registered. The other states of the status exist
// on systems that ask the user to approve login items; here a machine may
// start in one (`starting`), and the control face plays them.
//
// Failures to write or remove the entry are thrown as LoginItem::Error,
// and leave the entry as it was. Used on the main thread.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class LoginItem {
 public:
  class Control;  // the face tests play the system with: LoginItemControl.h

  // The system's status values, with their raw numbers. A status read from
  // the system may carry a number outside these.
  enum class Status : int { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  static constexpr const char* entryFileName = "net.pommelfield.pommelbox.desktop";

  // The entry, in `configHome`'s autostart folder, starts `program` (an
  // absolute path, run without arguments) and shows `name` in the session's
  // list of startup programs. With `starting`, the system reports that
  // status, whatever the entry says, until the item is registered or
  // unregistered (a login item waiting for the user's approval, which this
  // system has no other way to show); then the entry tells again.
  LoginItem(std::string program, std::string configHome, std::string name = "Pommelbox",
            std::optional<Status> starting = std::nullopt);
  ~LoginItem();
  LoginItem(const LoginItem&) = delete;
  LoginItem& operator=(const LoginItem&) = delete;

  Status status() const;
  // Writes the entry (replacing one that is there). Throws Error.
  void registerItem();
  // Removes the entry; nothing to remove is no failure. Throws Error.
  void unregister();
  // Asks the system to show its list of login items. This system has no
  // such page; the request is only counted, for the control face.
  void openSystemSettingsLoginItems();

  // Where the entry is.
  const std::string& entryPath() const { return entryPath_; }
  // The entry's text for `program` and `name`.
  static std::string entryText(std::string_view program, std::string_view name);

 private:
  std::string program_;
  std::string entryPath_;
  std::string name_;
  std::optional<Status> startingStatus_;
  std::optional<Status> forcedStatus_;
  std::optional<std::string> forcedFailure_;
  int settingsRequests_ = 0;
  std::unique_ptr<Control> control_;
};

// The Exec value of a desktop entry that runs `program` with no arguments:
// quoted as the Desktop Entry rules ask when it holds a reserved character,
// "%" doubled, then escaped as any string value of the file.
std::string desktopEntryExec(std::string_view program);

}  // namespace platform
