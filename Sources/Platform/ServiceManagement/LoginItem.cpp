/*
 * Keeps the app's login item as an XDG autostart desktop entry on disk: registering writes the
 * entry atomically, and unregistering unlinks it. status() takes the first answer it finds, in
 * this order: a status forced by the control face, the starting status given at construction, then
 * whether the entry file exists. A successful register or unregister drops the starting status.
 * desktopEntryExec builds the Exec line by quoting and escaping the program path, and escapedValue
 * makes each value safe to keep on one line.
 */
#include "Platform/ServiceManagement/LoginItem.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/Foundation/Files.h"
#include "Platform/ServiceManagement/LoginItemControl.h"

namespace platform {

namespace {

// Characters that make the Desktop Entry rules quote an argument.
constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

// A string value of a desktop entry: backslashes and control characters
// escaped so that the value stays on its one line.
std::string escapedValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string desktopEntryExec(std::string_view program) {
  std::string argument;
  // Quoting happens only when the path is empty or holds a reserved character; an empty program
  // becomes "".
  const bool quoted = program.empty() || program.find_first_of(reservedCharacters) != std::string_view::npos;
  if (quoted) argument += '"';
  for (const char c : program) {
    // Inside quotes, the characters that stay special get a backslash, which escapedValue then
    // doubles: /a$b becomes "/a\$b" and is written as "/a\\$b".
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
    // % is doubled whether or not the path is quoted. It is not a reserved character, so /a%b
    // stays unquoted and becomes /a%%b.
    if (c == '%') argument += '%';
    argument += c;
  }
  if (quoted) argument += '"';
  return escapedValue(argument);
}

LoginItem::LoginItem(std::string program, std::string configHome, std::string name, std::optional<Status> starting)
    : program_(std::move(program)),
      entryPath_(files::join(files::join(configHome, "autostart"), entryFileName)),
      name_(std::move(name)),
      startingStatus_(starting),
      control_(std::make_unique<Control>(*this)) {}

LoginItem::~LoginItem() = default;

std::string LoginItem::entryText(std::string_view program, std::string_view name) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         escapedValue(name) +
         "\n"
         "Exec=" +
         desktopEntryExec(program) +
         "\n"
         "X-GNOME-Autostart-enabled=true\n";
}

LoginItem::Status LoginItem::status() const {
  // A forced status wins even over a starting status, and neither one looks at the file.
  if (forcedStatus_) return *forcedStatus_;
  if (startingStatus_) return *startingStatus_;
  return files::isRegularFile(entryPath_) ? Status::enabled : Status::notRegistered;
}

void LoginItem::registerItem() {
  // The forced failure is checked before anything touches the disk, so the entry stays as it was.
  if (forcedFailure_) throw Error(*forcedFailure_);
  const std::string& path = entryPath_;
  if (const Result<> made = files::createPrivateDirectories(files::parentPath(path)); !made)
    throw Error("cannot make the autostart folder: " + made.error().message);
  if (const Result<> written = files::writeAtomically(path, entryText(program_, name_), 0644); !written)
    throw Error("cannot write the autostart entry " + path + ": " + written.error().message);
  // This runs only after the write succeeds, so a failed register keeps reporting the starting
  // status.
  startingStatus_.reset();
}

void LoginItem::unregister() {
  if (forcedFailure_) throw Error(*forcedFailure_);
  // ENOENT (no entry) and ENOTDIR (a component of the path is not a folder) both mean there is
  // nothing to remove, so they count as success.
  const std::string& path = entryPath_;
  // unlink, not a removal of whatever is there: a folder of that name is
  // not our entry and is left alone.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
    throw Error("cannot remove the autostart entry " + path + ": " + std::strerror(errno));
  startingStatus_.reset();
}

void LoginItem::openSystemSettingsLoginItems() { ++settingsRequests_; }

}  // namespace platform
