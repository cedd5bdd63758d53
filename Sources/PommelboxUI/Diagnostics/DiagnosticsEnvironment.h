#pragma once
// The facts about the machine that the app's diagnostics use: a clock for
// the key probe, the date and time zone of report names and report dates,
// and the system version and processor architecture written into the
// report. One value, so previews and the render tool can fix every fact.

#include <functional>
#include <string>
#include <string_view>

namespace pommelbox {

struct DiagnosticsEnvironment {
  // Seconds since the system started, read at each call.
  std::function<double()> uptime;
  // Now, as seconds since 1970, read at each call.
  std::function<double()> date;
  // The IANA time zone in which report dates and file names are written.
  std::string timeZone;
  // The system version: major, minor and patch in decimal, joined by ".".
  std::string macOSVersion;
  // The processor architecture the app was built for ("x86_64").
  std::string architecture;

  // The running machine's environment. The time zone is taken now: a later
  // change of the system's zone shows at the next launch. `kernelRelease`
  // gives the release text the system version is read from.
  static DiagnosticsEnvironment live(const std::function<std::string()>& kernelRelease);
  static DiagnosticsEnvironment live();

  // The version written for a kernel release: its first three numbers, the
  // patch always present ("6.1.0-18-amd64" gives "6.1.0", "15.0" "15.0.0").
  static std::string systemVersion(std::string_view kernelRelease);
  // The architecture of this build.
  static std::string buildArchitecture();
};

}  // namespace pommelbox
