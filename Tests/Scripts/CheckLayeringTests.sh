#!/usr/bin/env bash
# scripts/check-layering passes on this tree and fails on a tree where
# product code includes a control face or anything of the tests' tree, or
# names a test hook, or where code outside the platform layer and the
# programs' entries asks the process for a user's folder, its environment,
# its user or its temporary files (getenv, secure_getenv, environ, glib's
# readers, getpwuid, getpwnam, getlogin, tmpfile, mkstemp and their kin, a
# literal naming /proc/self, or a platform function that asks the process,
# called with no argument or named without a call, under whatever name an
# alias, a using-declaration or an opened namespace gives it) but in the
# calls let through by name, or a platform service other than the services'
# defaults asks the process for its home or config home, or where code
# outside the JSON module includes the JSON library, or where a file sits at
# the top level of one of the app's libraries, or where a folder of those
# libraries includes one of a layer above its own or folders include each
# other in a cycle, or where the platform's Foundation includes another
# platform folder or platform folders include each other in a cycle.
set -uo pipefail
check="$1/scripts/check-layering"
tree="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

n=0
# Each case is checked in the background as soon as it is expected, beside
# the cases before it and while the trees after it are built, a check a
# core at most; the reports are read in order at the end. A tree therefore
# never changes once its case is expected: a case that changes what another
# checks does so in a copy.
cores=$(nproc 2>/dev/null) || cores=2
# A check takes a slot, a byte of this pipe, and gives it back when it ends.
mkfifo "$work/slots"
exec {slots}<>"$work/slots"
for ((k = 0; k < cores; k++)); do
  printf . >&"$slots"
done
whats=()
checks=()
expect() {  # expect <wanted exit status> <what> <tree> [<text the output must hold>...]
  whats+=("$2")
  read -rn 1 -u "$slots"
  {
    verify $((${#whats[@]} - 1)) "$@"
    printf . >&"$slots"
  } &
  checks+=($!)
}

# verify <case> <wanted exit status> <what> <tree> [<text>...] checks the
# tree and leaves the case's report in $work/report-<case>: empty when it
# passed, else the failure and the check's output.
verify() {
  local k=$1 wanted=$2 what=$3 dir=$4 got=0 output="" text missing=()
  shift 4
  "$check" "$dir" >"$work/out-$k" 2>&1 || got=$?
  # (No text holds a newline, so one held by the output is held by a line.)
  IFS= read -rd '' output <"$work/out-$k" || true
  for text in "$@"; do
    [[ $output == *"$text"* ]] || missing+=("\"$text\"")
  done
  if [[ $got == "$wanted" ]] && ((${#missing[@]} == 0)); then
    : >"$work/report-$k"
  else
    {
      echo "FAILED: $what: exit $got, wanted $wanted${missing[*]:+, with ${missing[*]}}"
      cat "$work/out-$k"
    } >"$work/report-$k"
  fi
}

# A process costs more than the check of a small tree, and is a wait of
# its own when the machine is busy. So the shell writes each tree's files
# itself; one process, kept for the whole test, makes its folders (sent
# their paths a line at a time, it answers each line once they are made);
# and the functions below that make a tree name it in $dir rather than
# print it for a command substitution to read.
coproc maker {
  exec perl -MFile::Path=make_path -e '$| = 1; while (my $line = <STDIN>) { chomp $line; make_path(split /\t/, $line); print "\n" }'
}

# A copy of the tree $dir as $work/<name>, for a case that changes what
# another case checks.
copy() {
  cp -R "$dir" "$work/$1"
  dir=$work/$1
}

# Makes the folders given that are missing.
folders() {
  local folder missing=() IFS=$'\t'
  for folder in "$@"; do
    [[ -d $folder ]] || missing+=("$folder")
  done
  ((${#missing[@]} == 0)) && return
  printf '%s\n' "${missing[*]}" >&"${maker[1]}"
  read -r -u "${maker[0]}"
}

# The calls the check lets through by name, as "<file> <call>".
mapfile -t let_through < <(sed -n '/^my @allowedCalls = (/,/^);/s/^ *"\(.*\)",$/\1/p' "$check")

# A small tree with a control face of the platform and one of a product
# class, clean product code, the tests' support folder, the platform's
# functions that ask the process, and the calls let through by name: built
# once, as $work/template, and read back for fake to write, folders and
# files.
template_folders=()
template_files=()
declare -A template_text
template() {
  local dir="$work/template"
  folders "$dir/Sources/Platform/Events" "$dir/Sources/PommelboxCore/Taps" "$dir/Sources/PommelboxUI/Notes" \
    "$dir/Tests/Support" "$dir/Tests/PommelboxUI/Notes"
  printf '#pragma once\n' >"$dir/Sources/Platform/Events/EventSystem.h"
  printf '#pragma once\n#include "Platform/Events/EventSystem.h"\n' >"$dir/Sources/Platform/Events/EventSystemControl.h"
  printf '#include "Platform/Events/EventSystem.h"\n' >"$dir/Sources/PommelboxCore/Taps/Tap.cpp"
  printf '// no hooks here\nint x;\n' >"$dir/Sources/PommelboxUI/Notes/Watcher.h"
  printf '#include "PommelboxUI/Notes/Watcher.h"\n' >"$dir/Sources/PommelboxUI/Notes/Watcher.cpp"
  printf '#pragma once\n#include "PommelboxUI/Notes/Watcher.h"\n' >"$dir/Sources/PommelboxUI/Notes/WatcherControl.h"
  printf '#pragma once\n' >"$dir/Tests/Support/TempDir.h"
  printf '#pragma once\n' >"$dir/Tests/PommelboxUI/Notes/WatcherFixture.h"
  asking "$dir/Sources/Platform"
  local entry file
  for entry in "${let_through[@]}"; do
    file=${entry%% *}
    folders "$dir/${file%/*}"
    printf 'auto given = %s;\n' "${entry#* }" >>"$dir/$file"
  done
  mapfile -t template_folders < <(cd "$dir" && find . -mindepth 1 -type d)
  mapfile -t template_files < <(cd "$dir" && find . -type f)
  for file in "${template_files[@]}"; do
    IFS= read -rd '' "template_text[$file]" <"$dir/$file" || true
  done
}

# The small tree above as $work/<name>.
fake() {
  local file
  dir=$work/$1
  folders "${template_folders[@]/#/$dir/}"
  for file in "${template_files[@]}"; do
    printf '%s' "${template_text[$file]}" >"$dir/$file"
  done
}

# The platform's functions that ask the process, each its own way: through
# a helper of its file or another function of it (the folders in the home),
# from the user database (its home), through a lambda (the languages),
# itself (the locale), from the program's executable, and through a
# function of another file (the app's socket, the process's temporary
# folder of the services);
# beside those that do not: a folder in a home given, a bundle's property
# list, the languages a reader given reads, a number written in a locale
# given, a socket in a folder given.
asking() {
  local platform=$1
  folders "$platform/Foundation" "$platform/AppKit"
  cat >"$platform/Foundation/Paths.cpp" <<'SOURCE'
#include "Platform/Foundation/Paths.h"

namespace platform::paths {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string home() { return environment("HOME"); }
std::string downloads(const std::string& home) { return files::join(home, "Downloads"); }
std::string downloads() { return downloads(home()); }
std::string trash(const std::string& home) { return files::join(home, ".local/share/Trash"); }
std::string trash() { return trash(home()); }
std::string preferences(const std::string& home) { return files::join(home, "Library/Preferences"); }
std::string preferences() { return preferences(home()); }
std::string inputMethods(const std::string& home) { return files::join(home, "Library/Input Methods"); }
std::string inputMethods() { return inputMethods(home()); }
Result<std::string> temporary() { return environment("TMPDIR"); }
std::optional<std::string> configHome() { return environment("XDG_CONFIG_HOME"); }
std::optional<std::string> userDatabaseHome() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? std::optional<std::string>(entry->pw_dir) : std::nullopt;
}

}  // namespace platform::paths
SOURCE
  cat >"$platform/Foundation/Bundle.cpp" <<'SOURCE'
namespace platform::bundle {

std::optional<std::string> executablePath() {
  std::string executable(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", executable.data(), executable.size());
  if (length <= 0) return std::nullopt;
  executable.resize(static_cast<std::size_t>(length));
  return executable;
}

std::optional<std::string> resourcePath() {
  const auto executable = executablePath();
  if (!executable) return std::nullopt;
  return files::join(files::parentPath(*executable), "Resources");
}

std::string infoPlistPath(const std::string& bundlePath) { return files::join(bundlePath, "Contents/Info.plist"); }

}  // namespace platform::bundle
SOURCE
  cat >"$platform/Foundation/DistributedNotificationCenter.cpp" <<'SOURCE'
namespace platform {

DistributedNotificationCenter::DistributedNotificationCenter(Options options)
    : folder_(options.folder.empty() ? defaultFolder() : options.folder) {}

std::string DistributedNotificationCenter::defaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/pommelbox/notifications";
  return "/tmp/pommelbox-" + std::to_string(getuid()) + "/notifications";
}

const std::string& DistributedNotificationCenter::folder() const { return folder_; }

}  // namespace platform
SOURCE
  cat >"$platform/Foundation/PreferredLanguages.cpp" <<'SOURCE'
namespace platform {

std::vector<std::string> preferredLanguages(const EnvironmentReader& environment) {
  return {environment("LANG").value_or("en")};
}

std::vector<std::string> preferredLanguages() {
  return preferredLanguages([](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  });
}

}  // namespace platform
SOURCE
  cat >"$platform/Foundation/LocaleFormat.cpp" <<'SOURCE'
namespace platform::localeformat {

std::string currentLocale() {
  const char* value = std::getenv("LANG");
  return value != nullptr ? value : "en_US_POSIX";
}

std::string groupedDecimal(long long value, std::string_view locale) { return format(value, locale); }

}  // namespace platform::localeformat
SOURCE
  folders "$platform/Services"
  cat >"$platform/Services/PlatformServices.cpp" <<'SOURCE'
namespace platform {

const std::string& PlatformServices::temporaryFolder() const {
  if (impl_->temporaryFolder.empty()) impl_->temporaryFolder = processTemporaryFolder();
  return impl_->temporaryFolder;
}

std::string PlatformServices::processTemporaryFolder() { return paths::temporary().value_or("/tmp"); }

}  // namespace platform
SOURCE
  cat >"$platform/AppKit/AppSocket.cpp" <<'SOURCE'
namespace platform {

std::string AppSocket::defaultPath() { return files::join(DistributedNotificationCenter::defaultFolder(), "app"); }
std::string AppSocket::pathIn(const std::string& folder) { return files::join(folder, "app"); }

}  // namespace platform
SOURCE
}

template
expect 0 "this tree" "$tree"
fake clean
expect 0 "a clean tree" "$dir"

fake include
printf '#include "Platform/Events/EventSystemControl.h"\n' >>"$dir/Sources/PommelboxUI/Notes/Watcher.h"
expect 1 "a planted include of a control face" "$dir"

fake spaced
printf '#  include <Platform/Events/EventSystemControl.h>\n' >>"$dir/Sources/PommelboxCore/Taps/Tap.cpp"
expect 1 "a spaced, angled include of a control face" "$dir"

# The process's folders and environment. Each source below, planted whole,
# is refused with the call it makes and the line that call starts on: a
# paths:: folder with no argument, getenv with or without std::, and the
# resources folder, written on one line or spread over several (comments
# between the parts as well); a call hidden from a reader that takes a
# digit separator or an escaped quote for the end of a literal; the calls
# let through by name, in another file or a second time in theirs, and
# another call in theirs; the sources of a program that are not its entry;
# the platform's other functions that ask the process (the notifications'
# folder, the app's socket in it, the executable, the languages and the
# locale); those functions under the name a namespace alias (one of
# another, an alias of an alias), a using-directive (in a function too, and
# before a return), a using-declaration, a type alias, a typedef or the
# namespaces the source opens (one in another, or nested in one) gives
# them, written on one line or spread over several; those functions named
# without a call, as a pointer, a std::function or an argument is given
# them, under their own name or an alias's, and the one the Finder
# extension's entry names a second time in its file or in another; and the
# environment named otherwise: secure_getenv, environ, getenv taken without
# a call, and the temporary folder asked with an argument; the user
# database's home asked for itself; and the program's own process named in
# a literal, whole, joined from two or raw.
planted=(
  'Sources/PommelboxUI/Diagnostics/LiveReportDelivery.cpp|auto folder = platform::paths::downloads();|LiveReportDelivery.cpp:1: platform::paths::downloads()'
  'Sources/PommelboxUI/Diagnostics/LiveReportDelivery.cpp|#include <string>\n\nauto trash = platform::paths::trash();|LiveReportDelivery.cpp:3: platform::paths::trash()'
  'Sources/PommelboxUI/Diagnostics/LiveReportDelivery.cpp|const char* home = std::getenv("HOME");|LiveReportDelivery.cpp:1: std::getenv("HOME")'
  'Sources/PommelboxCore/Config/RuleFolder.cpp|auto domain = DefaultsDomain::suite(name, platform::paths::preferences());|RuleFolder.cpp:1: platform::paths::preferences()'
  'Sources/PommelboxUI/RenderUI/RenderUI.cpp|auto folder = files::join(platform::paths::temporary(), name);|RenderUI.cpp:1: platform::paths::temporary()'
  "Sources/PommelboxUI/Notes/Folders.cpp|// the user's\nstd::string h = paths::\n    home();|Folders.cpp:2: paths::home()"
  'Sources/PommelboxUI/Notes/Folders.cpp|auto h = platform::paths::home\n    ();|Folders.cpp:1: platform::paths::home()'
  "Sources/PommelboxUI/Notes/Folders.cpp|auto h = platform\n  :: paths /* the user's */ ::\n  home (\n  // none\n  );|Folders.cpp:1: platform::paths::home()"
  'Sources/PommelboxCore/Taps/Tap.cpp|auto r = platform::bundle::resourcePath ();|Tap.cpp:1: platform::bundle::resourcePath()'
  'Sources/PommelboxCore/Taps/Tap.cpp|const char* t = ::getenv(\n    "TMPDIR");|Tap.cpp:1: ::getenv("TMPDIR")'
  'Sources/PommelboxUI/InputMethod/Controller.cpp|auto t = std::filesystem::\n    temp_directory_path() / "x";|Controller.cpp:1: std::filesystem::temp_directory_path()'
  "Sources/PommelboxCore/Taps/Tap.cpp|int limit = 1'000; auto h = paths::home(); char c = 'x';|Tap.cpp:1: paths::home()"
  "Sources/PommelboxCore/Taps/Tap.cpp|auto q = \"\\\"\"; char a = '\\''; auto h = paths::home(); auto e = \"\"; char b = '\\'';|Tap.cpp:1: paths::home()"
  'Sources/PommelboxCore/IMEBridge/PommelIMEBridge.cpp|auto folder = platform::paths::inputMethods();|PommelIMEBridge.cpp:1: platform::paths::inputMethods()'
  'Sources/PommelboxCore/System/SecureInput.cpp|auto domain = platform::paths::preferences();|SecureInput.cpp:1: platform::paths::preferences()'
  'Sources/PommelboxCore/System/SystemShortcutConflict.cpp|auto a = platform::paths::preferences();\nauto b = platform::paths::preferences();|SystemShortcutConflict.cpp:2: platform::paths::preferences()'
  'Sources/PommelboxCore/IMEBridge/PommelIMEInstaller.cpp|auto a = platform::paths::inputMethods();\nauto b = platform::paths::home();|PommelIMEInstaller.cpp:2: platform::paths::home()'
  'Sources/PommelboxIME/PommelboxInputMethod.cpp|const char* words = std::getenv("POMMELBOX_WORD_LIST");|PommelboxInputMethod.cpp:1: std::getenv("POMMELBOX_WORD_LIST")'
  'Sources/PommelboxUI/Settings/main.cpp|const char* home = getenv("HOME");|Settings/main.cpp:1: getenv("HOME")'
  'Sources/PommelboxUI/App/AppDelegate.cpp|auto runtime = platform::DistributedNotificationCenter::defaultFolder();|AppDelegate.cpp:1: platform::DistributedNotificationCenter::defaultFolder()'
  'Sources/PommelboxUI/StatusMenu/Launcher.cpp|auto socket = platform::AppSocket::defaultPath();|Launcher.cpp:1: platform::AppSocket::defaultPath()'
  'Sources/PommelboxUI/Update/Relauncher.cpp|auto program = platform::bundle::executablePath();|Relauncher.cpp:1: platform::bundle::executablePath()'
  'Sources/PommelboxUI/L10n/Languages.cpp|auto preferred = platform::preferredLanguages();|Languages.cpp:1: platform::preferredLanguages()'
  'Sources/PommelboxUI/Drawer/DrawerDates.cpp|auto locale = platform::localeformat::currentLocale();|DrawerDates.cpp:1: platform::localeformat::currentLocale()'
  'Sources/PommelboxUI/Notes/Folders.cpp|namespace pp = platform::paths;\nauto h = pp::home();|Folders.cpp:2: pp::home() (paths::home)'
  'Sources/PommelboxUI/Notes/Folders.cpp|namespace p = platform;\nnamespace pb = p::bundle;\nauto r = pb::\n    resourcePath();|Folders.cpp:3: pb::resourcePath() (bundle::resourcePath)'
  'Sources/PommelboxUI/Notes/Folders.cpp|using namespace platform::paths;\nauto d = downloads();|Folders.cpp:2: downloads() (paths::downloads)'
  'Sources/PommelboxUI/Notes/Folders.cpp|void empty() {\n  using namespace platform::paths;\n  auto t =\n      trash /* none */\n      ();\n}|Folders.cpp:4: trash() (paths::trash)'
  'Sources/PommelboxUI/Notes/Folders.cpp|using platform::paths::home;\nstd::string h = home();|Folders.cpp:2: home() (paths::home)'
  'Sources/PommelboxUI/L10n/Languages.cpp|using namespace platform;\nauto preferred = preferredLanguages();|Languages.cpp:2: preferredLanguages() (platform::preferredLanguages)'
  'Sources/PommelboxUI/Drawer/DrawerDates.cpp|using namespace platform::localeformat;\nauto locale = currentLocale();|DrawerDates.cpp:2: currentLocale() (localeformat::currentLocale)'
  'Sources/PommelboxCore/Focus/Runtime.cpp|using Center = platform::DistributedNotificationCenter;\nauto f = Center::defaultFolder();|Runtime.cpp:2: Center::defaultFolder() (DistributedNotificationCenter::defaultFolder)'
  'Sources/PommelboxCore/Focus/Runtime.cpp|typedef platform::DistributedNotificationCenter Center;\nauto f = Center::\n    defaultFolder();|Runtime.cpp:2: Center::defaultFolder() (DistributedNotificationCenter::defaultFolder)'
  'Sources/PommelboxCore/Taps/Tap.cpp|const char* h = secure_getenv("HOME");|Tap.cpp:1: secure_getenv("HOME")'
  'Sources/PommelboxCore/Taps/Tap.cpp|extern char** environ;|Tap.cpp:1: environ'
  'Sources/PommelboxCore/Taps/Tap.cpp|for (char** e = ::environ; *e != nullptr; ++e) {}|Tap.cpp:1: ::environ'
  'Sources/PommelboxCore/Taps/Tap.cpp|auto read = &std::getenv;|Tap.cpp:1: std::getenv'
  'Sources/PommelboxUI/InputMethod/Controller.cpp|auto t = std::filesystem::temp_directory_path(error);|Controller.cpp:1: std::filesystem::temp_directory_path(error)'
  'Sources/PommelboxUI/Notes/Folders.cpp|namespace pp = platform::paths;\nnamespace q = pp;\nauto h = q::home();|Folders.cpp:3: q::home() (paths::home)'
  'Sources/PommelboxUI/Notes/Folders.cpp|namespace platform {\nnamespace paths {\nstd::string notes() { return home() + "/Notes"; }\n}  // namespace paths\n}  // namespace platform|Folders.cpp:3: home() (paths::home)'
  'Sources/PommelboxUI/Notes/Folders.cpp|namespace platform::paths {\nstd::string notes() {\n  return files::join(trash(), "Notes");\n}\n}  // namespace platform::paths|Folders.cpp:3: trash() (paths::trash)'
  'Sources/PommelboxUI/Notes/Folders.cpp|using namespace platform::paths;\nstd::string notes() {\n  return home();\n}|Folders.cpp:3: home() (paths::home)'
  'Sources/PommelboxUI/Notes/Folders.cpp|std::string (*folder)() = &platform::paths::home;|Folders.cpp:1: platform::paths::home, named but not called'
  'Sources/PommelboxUI/Notes/Folders.cpp|std::function<std::string()> folder = paths::downloads;|Folders.cpp:1: paths::downloads, named but not called'
  'Sources/PommelboxUI/Notes/Folders.cpp|auto folder = &paths::\n    home;|Folders.cpp:1: paths::home, named but not called'
  'Sources/PommelboxUI/Notes/Folders.cpp|auto folder = files::join(first(\n    platform::bundle::resourcePath), "Notes");|Folders.cpp:2: platform::bundle::resourcePath, named but not called'
  'Sources/PommelboxUI/Notes/Folders.cpp|namespace pp = platform::paths;\nauto folder = &pp::trash;|Folders.cpp:2: pp::trash (paths::trash), named but not called'
  'Sources/PommelboxUI/Notes/Folders.cpp|using namespace platform::paths;\nauto folder = &trash;|Folders.cpp:2: trash (paths::trash), named but not called'
  'Sources/PommelboxUI/Notes/Folders.cpp|namespace platform::paths {\nauto folder = &home;\n}  // namespace platform::paths|Folders.cpp:2: home (paths::home), named but not called'
  "Sources/PommelboxUI/Notes/Folders.cpp|auto folder = &paths:: /* the user's */\n    downloads;|Folders.cpp:1: paths::downloads, named but not called"
  'Sources/PommelboxUI/Notes/Folders.cpp|using platform::paths::home;\nstd::function<std::string()> folder = home;|Folders.cpp:2: home (paths::home), named but not called'
  'Sources/PommelboxUI/L10n/Languages.cpp|Options options{.languages = platform::preferredLanguages};|Languages.cpp:1: platform::preferredLanguages, named but not called'
  'Sources/PommelboxFinder/PommelboxFinderSync.cpp|auto a = platform::paths::userDatabaseHome;\nauto b = platform::paths::userDatabaseHome;|PommelboxFinderSync.cpp:2: platform::paths::userDatabaseHome, named but not called'
  'Sources/PommelboxFinder/Extension.cpp|Dependencies given{.userHome = platform::paths::userDatabaseHome};|Extension.cpp:1: platform::paths::userDatabaseHome, named but not called'
  'Sources/PommelboxUI/Pro/LiveFolderAccess.cpp|auto home = std::string(getpwuid(getuid())->pw_dir);|LiveFolderAccess.cpp:1: getpwuid(getuid())'
  'Sources/PommelboxUI/Update/Relauncher.cpp|auto program = std::filesystem::read_symlink("/proc/self/exe");|Relauncher.cpp:1: "/proc/self/exe"'
  'Sources/PommelboxUI/Update/Relauncher.cpp|// the status, as the kernel keeps it\nstd::ifstream status("/proc/"\n                     "self/status");|Relauncher.cpp:2: "/proc/" "self/status"'
  'Sources/PommelboxUI/Update/Relauncher.cpp|auto open = files::list(R"(/proc/self/fd)");|Relauncher.cpp:1: R"(/proc/self/fd)"'
  'Sources/PommelboxUI/Update/Relauncher.cpp|auto self = u8"/proc/self";|Relauncher.cpp:1: u8"/proc/self"'
)
for entry in "${planted[@]}"; do
  n=$((n + 1))
  fake "folders-$n"
  file=${entry%%|*}
  rest=${entry#*|}
  folders "$dir/${file%/*}"
  printf '%b\n' "${rest%|*}" >"$dir/$file"
  expect 1 "product code asking the process for a folder: $file: ${rest%|*}" "$dir" "${rest##*|}"
done

# What is no call, a call that asks nothing of the process (a folder in a
# home given, through an alias or a using-directive too; a function of the
# same name in another scope or of an object, or one being declared), and
# the programs' entries, which build the platform services from the
# process.
fake folders-clean
folders "$dir"/Sources/{Pommelbox,PommelboxIME,PommelboxUI/App,PommelboxUI/Diagnostics,PommelboxUI/Notes}
cat >"$dir/Sources/PommelboxUI/Diagnostics/LiveReportDelivery.cpp" <<'EOF'
// Reports go to paths::downloads() of the home the services give,
/* never to std::getenv("HOME") or
   platform::paths::trash() */
auto folder = platform::paths::downloads(os.homeFolder());
auto trash = platform::paths::trash(
    home);
const char* hint = "paths::home() or std::getenv(\"HOME\")";
auto raw = R"(" bundle::resourcePath() ")";
char open = '(';
std::string h = os.homeFolder();
// Not DistributedNotificationCenter::defaultFolder(), secure_getenv() or environ.
const char* note = "using namespace platform::paths; home(); ::environ";
auto raw2 = R"x(platform::preferredLanguages())x";
auto environment = launch.environment;
auto inherited = launch.environ;
auto preferred = platform::preferredLanguages(reader);
auto plist = platform::bundle::infoPlistPath(bundle);
auto socket = platform::AppSocket::pathIn(os.notificationsFolder());
auto named = model::home();
auto runtime = pommelbox::defaultFolder();
namespace pp = platform::paths;
auto downloads = pp::downloads(home);
auto methods = pp::inputMethods(os.homeFolder());
EOF
cat >"$dir/Sources/PommelboxUI/Notes/Folders.cpp" <<'EOF'
using namespace platform::paths;
auto d = downloads(os.homeFolder());
auto h = notes.home();
auto t = bin->trash();
struct Shelf {
  std::string trash() const;
};
std::string notes(const std::string& home) { return files::join(home, "Notes"); }
auto bin = files::join(trash, "Notes");
using platform::paths::preferences;
auto p = preferences(os.homeFolder());
auto each = [](const std::string& home) { return preferences(home); };
EOF
cat >"$dir/Sources/PommelboxCore/Taps/Account.cpp" <<'EOF'
// Never getpwuid(getuid())->pw_dir, getlogin(), mkstemp(name) nor "/proc/self/exe";
/* nor std::tmpfile() or g_get_home_dir(). */
struct Account {
  std::string getlogin() const;
  int tmpfile = 0;
};
std::string Account::getlogin() const { return name_; }
auto login = session.getlogin();
auto entry = database->getpwnam(name);
const char* manual = "mkstemp(3), tmpnam(3), getpwuid(3), g_get_home_dir()";
auto mounts = files::readFile("/proc/mounts");
auto other = files::readFile("/proc/selfish");
auto status = "/proc/" + std::to_string(pid) + "/status";
EOF
folders "$dir/Sources/PommelboxFinder"
cat >"$dir/Sources/PommelboxFinder/Extension.h" <<'EOF'
namespace platform {
class Workspace;
}
struct Dependencies {
  std::vector<std::string> preferredLanguages;
};
EOF
printf 'const char* feed = std::getenv("POMMELBOX_UPDATE_FEED");\nauto runtime = platform::DistributedNotificationCenter::defaultFolder();\n' \
  >"$dir/Sources/Pommelbox/main.cpp"
printf 'auto words = platform::paths::wordList();\nauto home = getenv("HOME");\n' >"$dir/Sources/PommelboxIME/main.cpp"
printf 'const char* config = std::getenv("POMMELBOX_CONFIG");\n' >"$dir/Sources/PommelboxUI/App/AppMain.cpp"
expect 0 "calls in comments and literals, with an argument, and in the programs' entries; namesakes" "$dir"

# The platform's functions that ask the process, as this tree's platform
# layer defines them: each refused when product code calls it with no
# argument, and let through with one, or when it asks nothing.
fake folders-real
cp -R "$tree/Sources/Platform/." "$dir/Sources/Platform/"
folders "$dir/Sources/PommelboxUI/Diagnostics"
asked=()
line=0
for call in platform::paths::{home,applicationSupport,preferences,inputMethods,downloads,trash} \
    platform::paths::{configHome,temporary,userDatabaseHome,wordList} \
    platform::bundle::{resourcePath,executablePath,mainBundlePath,mainInfoDictionary} \
    platform::DistributedNotificationCenter::defaultFolder platform::preferredLanguages \
    platform::localeformat::currentLocale; do
  line=$((line + 1))
  printf 'auto value%d = %s();\n' "$line" "$call" >>"$dir/Sources/PommelboxUI/Diagnostics/Folders.cpp"
  asked+=("Folders.cpp:$line: $call()")
done
expect 1 "product code calling the platform's functions that ask the process" "$dir" "${asked[@]}"
copy folders-real-given
cat >"$dir/Sources/PommelboxUI/Diagnostics/Folders.cpp" <<'EOF'
auto downloads = platform::paths::downloads(home);
auto plist = platform::bundle::infoPlistPath(bundle);
auto preferred = platform::preferredLanguages(reader);
auto number = platform::localeformat::groupedDecimal(1000, locale);
auto socket = platform::appSocketPath(folder);
EOF
expect 0 "product code calling the platform's functions with an argument, or what asks nothing" "$dir"

# What asks the process itself for its user, its login name or its
# temporary files, and glib's readers of its environment, named in product
# code: each refused on its line.
fake folders-process
asked=()
line=0
for call in 'getpwuid(getuid())' '::getpwuid_r(uid, &entry, buffer, size, &found)' 'getpwnam("me")' \
    'getpwnam_r("me", &entry, buffer, size, &found)' 'getlogin()' 'getlogin_r(name, sizeof name)' 'std::tmpfile()' \
    'tmpfile()' 'std::tmpnam(nullptr)' 'tmpnam_r(buffer)' 'tempnam(nullptr, "pb")' 'mkstemp(name.data())' \
    'mkstemps(name.data(), 4)' '::mkdtemp(name.data())' 'mkostemp(name.data(), O_CLOEXEC)' 'g_get_home_dir()' \
    'g_getenv("HOME")'; do
  line=$((line + 1))
  printf 'auto value%d = %s;\n' "$line" "$call" >>"$dir/Sources/PommelboxCore/Taps/Account.cpp"
  asked+=("Account.cpp:$line: $call")
done
expect 1 "product code asking the process for its user, login or temporary files" "$dir" "${asked[@]}"

# A platform function over one of them asks the process: refused when
# product code calls it with no argument, let through with one; one that
# names them only as an object's members, in a comment or in a literal asks
# nothing.
fake folders-over
over="$dir/Sources/Platform/Foundation/Account.cpp"
folders "$dir/Sources/PommelboxUI/Diagnostics"
printf 'namespace platform::account {\n' >"$over"
asked=()
line=0
for name in g_get_home_dir g_get_user_config_dir g_get_user_data_dir g_get_user_cache_dir g_get_user_runtime_dir \
    g_get_tmp_dir g_get_user_name g_get_real_name g_getenv g_get_environ getpwnam getpwnam_r getlogin getlogin_r \
    tmpfile tmpnam tmpnam_r tempnam mkstemp mkstemps mkdtemp mkostemp; do
  line=$((line + 1))
  printf 'std::string over%d() { return text(%s()); }\nstd::string over%d(const std::string& given) { return given; }\n' \
    "$line" "$name" "$line" >>"$over"
  printf 'auto value%d = platform::account::over%d();\n' "$line" "$line" >>"$dir/Sources/PommelboxUI/Diagnostics/Account.cpp"
  asked+=("Account.cpp:$line: platform::account::over$line()")
done
cat >>"$over" <<'EOF'
std::string login() { return session().getlogin(); }
std::string temporary() { return impl->g_get_tmp_dir(); }
// Not g_get_home_dir() nor getpwnam().
std::string manual() { return "getlogin(3), mkstemp(3), g_getenv()"; }
}  // namespace platform::account
EOF
expect 1 "product code calling a platform function over the user database, the login, glib or temporary files" \
  "$dir" "${asked[@]}"
copy folders-over-given
cat >"$dir/Sources/PommelboxUI/Diagnostics/Account.cpp" <<'EOF'
auto home = platform::account::over1(os.homeFolder());
auto name = platform::account::over13(given);
auto login = platform::account::login();
auto temporary = platform::account::temporary();
auto manual = platform::account::manual();
EOF
expect 0 "product code calling them with an argument, or what names them only as members, comments or text" "$dir"

# What the fixed point leaves to the function's file or its object, each
# beside the same function refused: a function static at a namespace's
# level (a class's static member is not its file's), a class in an
# anonymous namespace (product code's own class of that name is not it),
# and a const member (the const of a trailing return type is the result's).
fake folders-exclusions
folders "$dir/Sources/PommelboxUI/Diagnostics"
cat >"$dir/Sources/Platform/Foundation/Machine.cpp" <<'EOF'
namespace platform::machine {

namespace {

struct Helper {
  static std::string folder() { return std::getenv("POMMELBOX_HELPER"); }
};

}  // namespace

static std::string kept() { return std::getenv("POMMELBOX_KEPT"); }
std::string shown() { return std::getenv("POMMELBOX_SHOWN"); }

struct Account {
  static std::string current() { return std::getenv("USER"); }
  std::string name() const;
  std::string fresh();
  auto path() -> const std::string&;
};

std::string Account::name() const { return std::getenv("USER"); }
std::string Account::fresh() { return std::getenv("USER"); }
auto Account::path() -> const std::string& {
  static const std::string path = std::getenv("POMMELBOX_PATH");
  return path;
}

}  // namespace platform::machine
EOF
cat >"$dir/Sources/PommelboxUI/Diagnostics/Machine.cpp" <<'EOF'
auto shown = platform::machine::shown();
auto current = platform::machine::Account::current();
auto fresh = platform::machine::Account::fresh();
auto path = platform::machine::Account::path();
EOF
expect 1 "product code calling a platform function public, a class's static member, or a member not const" "$dir" \
  "Machine.cpp:1: platform::machine::shown()" "Machine.cpp:2: platform::machine::Account::current()" \
  "Machine.cpp:3: platform::machine::Account::fresh()" "Machine.cpp:4: platform::machine::Account::path()"
copy folders-exclusions-kept
cat >"$dir/Sources/PommelboxUI/Diagnostics/Machine.cpp" <<'EOF'
auto kept = platform::machine::kept();
auto helper = Helper::folder();
auto name = platform::machine::Account::name();
EOF
expect 0 "product code calling a platform function static, its own namesake of a hidden class, a const member" \
  "$dir"

# An entry of the calls let through that matches no call is reported.
fake folders-stale
printf 'std::string PommelIMEInstaller::defaultInstallDirectory() { return installDirectory_; }\n' \
  >"$dir/Sources/PommelboxCore/IMEBridge/PommelIMEInstaller.cpp"
expect 1 "a call let through that is no longer made" "$dir" \
  "no call Sources/PommelboxCore/IMEBridge/PommelIMEInstaller.cpp platform::paths::inputMethods() any more"

# Within the platform layer, the services' defaults and Paths read the
# process; the others ask the services, and may lay out a home given.
fake platformFolders
folders "$dir/Sources/Platform/Services" "$dir/Sources/Platform/Foundation"
printf 'std::string h = paths::home();\nauto c = paths::configHome();\n' >>"$dir/Sources/Platform/Services/PlatformServices.cpp"
printf 'const char* home = std::getenv("HOME");\n' >>"$dir/Sources/Platform/Foundation/Paths.cpp"
printf 'auto r = bundle::resourcePath();\n// Where paths::home() points.\nauto p = paths::preferences(home);\n' \
  >>"$dir/Sources/Platform/Events/EventSystem.h"
printf 'auto t = paths::temporary();\nauto s = "getenv(\\"HOME\\")";\n' >>"$dir/Sources/Platform/Events/EventSystem.h"
printf 'auto f = DistributedNotificationCenter::defaultFolder();\nauto r = secure_getenv("XDG_RUNTIME_DIR");\n' \
  >>"$dir/Sources/Platform/Events/EventSystem.h"
printf 'extern char** environ;\nauto l = preferredLanguages();\n' >>"$dir/Sources/Platform/Events/EventSystem.h"
expect 0 "the services' defaults reading them, and the other services asking them" "$dir"

for planted in 'std::string h = paths::home();|paths::home()' 'auto t = platform::paths::trash ();|platform::paths::trash()' \
    'auto c = paths::\n    configHome();|paths::configHome()' \
    'const char* c = std::getenv("XDG_CONFIG_HOME");|std::getenv("XDG_CONFIG_HOME")' \
    'auto h = getenv(\n    "HOME");|getenv("HOME")' \
    'const char* h = secure_getenv("HOME");|secure_getenv("HOME")' \
    'namespace pp = paths; auto h = pp::home();|pp::home() (paths::home)' \
    'using namespace platform::paths; auto t = trash();|trash() (paths::trash)'; do
  n=$((n + 1))
  fake "platformService-$n"
  printf '%b\n' "${planted%|*}" >>"$dir/Sources/Platform/Events/EventSystem.h"
  expect 1 "a platform service asking the process: ${planted%|*}" "$dir" "EventSystem.h:2: ${planted#*|}"
  expect 1 "a platform service asking the process: ${planted%|*}" "$dir" \
    "takes its home and config home from PlatformServices"
done

fake hook
printf 'void setPausedForTesting(bool);\n' >>"$dir/Sources/PommelboxUI/Notes/Watcher.h"
expect 1 "a planted test hook" "$dir"

fake product-control
printf '#include "PommelboxUI/Notes/WatcherControl.h"\n' >>"$dir/Sources/PommelboxCore/Taps/Tap.cpp"
expect 1 "a planted include of a product class's control face" "$dir"

# Names and paths that only the tests' tree has.
for planted in '#include "Support/TempDir.h"' '#include <Support/TempDir.h>' \
    '#include "../../../Tests/Support/TempDir.h"' '#include "PommelboxUI/Notes/WatcherFixture.h"'; do
  n=$((n + 1))
  fake "tests-$n"
  printf '%s\n' "$planted" >>"$dir/Sources/PommelboxUI/Notes/Watcher.cpp"
  expect 1 "a planted include of the tests' tree: $planted" "$dir"
done

# The Finder extension includes the platform layer and its own headers only.
for planted in '#include "PommelboxCore/Pro/FinderMenuFile.h"' '#include <PommelboxUI/L10n/L10n.h>' \
    '#include "../PommelboxCore/Pro/FinderMenuFile.h"' '  #  include "PommelboxUI/App/AppDelegate.h"'; do
  n=$((n + 1))
  fake "finder-$n"
  folders "$dir/Sources/PommelboxFinder"
  printf '%s\n' "$planted" >"$dir/Sources/PommelboxFinder/Extension.cpp"
  expect 1 "a planted include of the app's code in the Finder extension: $planted" "$dir"
done
fake finder-clean
folders "$dir/Sources/PommelboxFinder"
printf '#include "Platform/Events/EventSystem.h"\n#include "PommelboxFinder/Extension.h"\n// PommelboxCore/ is not included\n' \
  >"$dir/Sources/PommelboxFinder/Extension.cpp"
expect 0 "the Finder extension including the platform layer and itself" "$dir"

# The same includes in the platform layer, the tests, the class's own source
# and another control face are allowed.
fake allowed
folders "$dir/Tests/PommelboxCore/Taps"
printf '#include "Platform/Events/EventSystemControl.h"\n#include "Support/TempDir.h"\n' \
  >"$dir/Tests/PommelboxCore/Taps/TapTests.cpp"
printf '#include "Platform/Events/EventSystemControl.h"\n' >"$dir/Sources/Platform/Events/EventSystem.cpp"
printf '#include "PommelboxUI/Notes/WatcherControl.h"\n' >>"$dir/Sources/PommelboxUI/Notes/Watcher.cpp"
printf '#include "Platform/Events/EventSystemControl.h"\n' >>"$dir/Sources/PommelboxUI/Notes/WatcherControl.h"
expect 0 "control faces and support used by tests, the stand-in, the class and a face" "$dir"

fake json
folders "$dir/Sources/Platform/Foundation"
printf '#include <nlohmann/json_fwd.hpp>\n' >"$dir/Sources/Platform/Foundation/Json.h"
printf '#include <nlohmann/json.hpp>\n' >"$dir/Sources/Platform/Foundation/JsonValue.h"
expect 0 "the JSON module includes the library" "$dir"
copy json-reader
printf '#include <nlohmann/json.hpp>\n' >>"$dir/Sources/PommelboxCore/Taps/Tap.cpp"
expect 1 "a reader that includes the JSON library itself" "$dir"

# The two libraries hold folders only. A dot file (a file manager's own) is
# not the library's, and the programs keep their files at their folder's
# top.
for planted in Sources/PommelboxCore/KeyEvent.h Sources/PommelboxCore/PommelIMEBridge.cpp \
    Sources/PommelboxUI/ViewRenderer.cpp Sources/PommelboxUI/Notes.txt; do
  n=$((n + 1))
  fake "top-$n"
  printf '#pragma once\n' >"$dir/$planted"
  expect 1 "a planted file at a library's top level: $planted" "$dir" "$planted"
done
fake top-allowed
folders "$dir/Sources/PommelboxIME"
printf '' >"$dir/Sources/PommelboxCore/.DS_Store"
printf '#include "PommelboxCore/Taps/Tap.h"\nint main() {}\n' >"$dir/Sources/PommelboxIME/main.cpp"
expect 0 "a dot file at a library's top level, and a program's source at its folder's" "$dir"

# Library folders: the layers below the features include only those below
# their own (Style the texts, Shared the design system, the modules'
# contract the pane frame); the features include them and each other one
# way round (the drawer the search it shows and the memos, and its module
# its own pane; a tool card the drawer); the assembly includes every
# feature and the modules' contract, and the render tool the assembly; in
# the core the search includes the private files, each layer under the
# engine the ones below it (keys the text, taps and the system the keys),
# the engine those layers and the rules, the Korean layouts the text and the
# input sources, typo correction the engine and the layouts, and the input
# method's bridge above them the layouts, typo correction's settings and the
# input method's identifiers. Each folder includes itself by its full path.
features() {
  fake "$1"
  folders "$dir"/Sources/PommelboxUI/{App,RenderUI,Drawer,Search,L10n,Style,Shared,Features,Pro} \
    "$dir"/Sources/PommelboxCore/{Search,Storage,Text,Keys,Taps,System,Focus,InputSources} \
    "$dir"/Sources/PommelboxCore/{Config,Engine,Hangul,Typo,IMEBridge}
  printf '#pragma once\n#include "PommelboxUI/Drawer/DrawerFeature.h"\n#include "PommelboxUI/Features/AppFeature.h"\n' \
    >"$dir/Sources/PommelboxUI/App/FeatureList.h"
  printf '#pragma once\n#include "PommelboxUI/Shared/PaneContainer.h"\n' >"$dir/Sources/PommelboxUI/Features/AppFeature.h"
  printf '#pragma once\n#include "PommelboxUI/Style/Design.h"\n' >"$dir/Sources/PommelboxUI/Shared/PaneContainer.h"
  printf '#pragma once\n#include "PommelboxUI/L10n/L10n.h"\n' >"$dir/Sources/PommelboxUI/Style/Design.h"
  printf '#pragma once\n' >"$dir/Sources/PommelboxUI/L10n/L10n.h"
  printf '#include "PommelboxUI/App/FeatureList.h"\n#include "PommelboxUI/Drawer/DrawerFeature.h"\n#include "PommelboxUI/Search/SearchCard.h"\n' \
    >"$dir/Sources/PommelboxUI/App/AppDelegate.cpp"
  printf '#include "PommelboxUI/App/FeatureList.h"\n#include "PommelboxUI/Drawer/DrawerView.h"\n' \
    >"$dir/Sources/PommelboxUI/RenderUI/Previews.cpp"
  printf '#pragma once\n#include "PommelboxUI/Drawer/DrawerView.h"\n#include "PommelboxUI/Features/AppFeature.h"\n' \
    >"$dir/Sources/PommelboxUI/Drawer/DrawerFeature.h"
  printf '#pragma once\n' >"$dir/Sources/PommelboxUI/Drawer/DrawerPane.h"
  printf '#include "PommelboxUI/Drawer/DrawerPane.h"\n#include "PommelboxUI/Search/SearchCard.h"\n' \
    >>"$dir/Sources/PommelboxUI/Drawer/DrawerFeature.cpp"
  printf '#pragma once\n#include "PommelboxUI/Search/SearchCard.h"\n#include "PommelboxUI/Style/Design.h"\n' \
    >"$dir/Sources/PommelboxUI/Drawer/DrawerView.h"
  printf '#include "PommelboxUI/Drawer/DrawerView.h"\n#include "PommelboxUI/Notes/Watcher.h"\n' \
    >"$dir/Sources/PommelboxUI/Drawer/DrawerView.cpp"
  printf '#pragma once\n#include "PommelboxCore/Search/QueryEngine.h"\n#include "PommelboxUI/Shared/PaneContainer.h"\n' \
    >"$dir/Sources/PommelboxUI/Search/SearchCard.h"
  printf '#pragma once\n#include "PommelboxUI/Drawer/DrawerView.h"\n#include "PommelboxUI/L10n/L10n.h"\n' \
    >"$dir/Sources/PommelboxUI/Pro/DrawerCard.h"
  printf '#pragma once\n#include "PommelboxCore/Storage/PrivateFile.h"\n' \
    >"$dir/Sources/PommelboxCore/Search/QueryEngine.h"
  printf '#pragma once\n' >"$dir/Sources/PommelboxCore/Storage/PrivateFile.h"
  # The core's file (from Sources/PommelboxCore) and the core's files it
  # includes.
  core() {
    local file="$dir/Sources/PommelboxCore/$1" included
    shift
    printf '#pragma once\n' >"$file"
    for included in "$@"; do printf '#include "PommelboxCore/%s"\n' "$included" >>"$file"; done
  }
  core Text/RawValue.h
  core Keys/ModifierKey.h Text/RawValue.h
  core Keys/KeyEvent.h Keys/ModifierKey.h
  core Taps/EventSource.h Keys/KeyEvent.h
  core System/SystemShortcutConflict.h Keys/ModifierKey.h
  core Focus/RemoteApps.h
  core InputSources/PommelIMEIdentifiers.h
  core Config/Rule.h Keys/ModifierKey.h
  core Engine/EngineCoordinator.h Config/Rule.h Focus/RemoteApps.h InputSources/PommelIMEIdentifiers.h \
    System/SystemShortcutConflict.h Taps/EventSource.h
  core Hangul/KoreanLayoutCatalog.h InputSources/PommelIMEIdentifiers.h Text/RawValue.h
  core Typo/KoreanIMEConfig.h
  core Typo/TypoCorrector.h Engine/EngineCoordinator.h Hangul/KoreanLayoutCatalog.h
  core IMEBridge/PommelIMEBridge.h Hangul/KoreanLayoutCatalog.h InputSources/PommelIMEIdentifiers.h \
    Typo/KoreanIMEConfig.h
}
features features-clean
expect 0 "library folders that include each other one way round and their layers downwards" "$dir"

# One planted include of each kind: a layer below the features including
# one above its own (each of the four shared folders, and the core's), a
# feature including the assembly or the render tool, the assembly the
# render tool, and folders including each other in a cycle (features, the
# core's engine parts, and a guest's module including its host's pane
# header while the host includes the guest).
planted=(
  "Sources/PommelboxUI/L10n/L10n.cpp|#include \"PommelboxUI/Style/Design.h\""
  "Sources/PommelboxUI/Style/Design.cpp|#include \"PommelboxUI/Shared/PaneContainer.h\""
  "Sources/PommelboxUI/Style/Design.cpp|#include \"PommelboxUI/Search/SearchCard.h\""
  "Sources/PommelboxUI/Style/Design.cpp|#include \"PommelboxUI/App/FeatureList.h\""
  "Sources/PommelboxUI/Shared/PaneContainer.cpp|#include \"PommelboxUI/Features/AppFeature.h\""
  "Sources/PommelboxUI/Shared/PaneContainer.cpp|  #  include <PommelboxUI/Drawer/DrawerPane.h>"
  "Sources/PommelboxUI/Features/AppFeature.cpp|#include \"PommelboxUI/App/FeatureList.h\""
  "Sources/PommelboxUI/Features/FeatureServices.cpp|#include \"PommelboxUI/Search/SearchCard.h\""
  "Sources/PommelboxCore/Storage/PrivateFile.cpp|#include \"PommelboxCore/Search/QueryEngine.h\""
  "Sources/PommelboxUI/Search/SearchCard.cpp|#include \"PommelboxUI/App/FeatureList.h\""
  "Sources/PommelboxUI/Settings/SettingsView.cpp|#include \"PommelboxUI/App/FeatureList.h\""
  "Sources/PommelboxUI/Switching/SwitchingPane.h|#include <PommelboxUI/App/AppWindowsFeature.h>"
  "Sources/PommelboxUI/Drawer/DrawerView.cpp|  #  include <PommelboxUI/RenderUI/Previews.h>"
  "Sources/PommelboxUI/App/AppMain.cpp|#include \"PommelboxUI/RenderUI/RenderUI.h\""
  "Sources/PommelboxUI/Search/SearchCard.cpp|#include \"PommelboxUI/Pro/DrawerCard.h\""
  "Sources/PommelboxUI/Drawer/DrawerView.cpp|#include \"PommelboxUI/Pro/DrawerCard.h\""
  "Sources/PommelboxUI/Search/SearchFeature.cpp|#include \"PommelboxUI/Drawer/DrawerView.h\""
  "Sources/PommelboxUI/Search/SearchFeature.cpp|#include \"PommelboxUI/Drawer/DrawerPane.h\""
  "Sources/PommelboxCore/Search/QueryEngine.cpp|#include \"PommelboxCore/Notes/Store.h\"
#include \"PommelboxCore/Search/QueryEngine.h\""
)
for entry in "${planted[@]}"; do
  n=$((n + 1))
  features "features-$n"
  file=${entry%%|*}
  folders "$dir/${file%/*}"
  printf '%s\n' "${entry#*|}" >>"$dir/$file"
  [[ $file == */QueryEngine.cpp ]] && folders "$dir/Sources/PommelboxCore/Notes" &&
    printf '#include "PommelboxCore/Search/QueryEngine.h"\n' >"$dir/Sources/PommelboxCore/Notes/Store.h"
  expect 1 "an include of a layer above, or a cycle: $file: ${entry#*|}" "$dir"
done

# The core's search folder is not the UI's: the UI's drawer including its
# search and the core's search including the core's drawer close no cycle.
features features-core
folders "$dir/Sources/PommelboxCore/Drawer"
printf '#pragma once\n' >"$dir/Sources/PommelboxCore/Drawer/RecentItems.h"
printf '#include "PommelboxCore/Drawer/RecentItems.h"\n' >"$dir/Sources/PommelboxCore/Search/QueryEngine.cpp"
expect 0 "folders of the same name in the two libraries" "$dir"

# The core's layers, one planted include each, with what the check must
# name: each layer including the next one up (Storage < Text < Keys < Taps
# < System < Focus < InputSources < the features < IMEBridge), which for
# keys and taps closes a cycle as well; a cycle through three layers (text,
# taps, keys), refused at its step upwards; the engine and typo correction
# including the input method's bridge, which builds on them (the cycle the
# bridge closed while it sat at the core's top level), and a feature it
# does not build on including it; and features including each other in a
# cycle, two folders round and three.
planted=(
  "Sources/PommelboxCore/Storage/PrivateFile.cpp|#include \"PommelboxCore/Text/RawValue.h\"|Storage/PrivateFile.cpp:"
  "Sources/PommelboxCore/Text/RawValue.cpp|#include \"PommelboxCore/Keys/ModifierKey.h\"|Text/RawValue.cpp:"
  "Sources/PommelboxCore/Keys/KeyEvent.cpp|#include \"PommelboxCore/Taps/EventSource.h\"|Keys/KeyEvent.cpp:"
  "Sources/PommelboxCore/Text/TextCharacters.cpp|#include \"PommelboxCore/Taps/EventSource.h\"|Text/TextCharacters.cpp:"
  "Sources/PommelboxCore/Taps/Tap.cpp|  #  include <PommelboxCore/System/SystemShortcutConflict.h>|Taps/Tap.cpp:"
  "Sources/PommelboxCore/System/SecureInput.cpp|#include \"PommelboxCore/Focus/RemoteApps.h\"|System/SecureInput.cpp:"
  "Sources/PommelboxCore/Focus/RemoteApps.cpp|#include \"PommelboxCore/InputSources/PommelIMEIdentifiers.h\"|Focus/RemoteApps.cpp:"
  "Sources/PommelboxCore/InputSources/InputSourceCatalog.cpp|#include \"PommelboxCore/Engine/EngineCoordinator.h\"|InputSources/InputSourceCatalog.cpp:"
  "Sources/PommelboxCore/Engine/EngineCoordinatorPerform.cpp|#include \"PommelboxCore/IMEBridge/PommelIMEBridge.h\"|Engine/EngineCoordinatorPerform.cpp:"
  "Sources/PommelboxCore/Typo/TypoCorrector.cpp|#include \"PommelboxCore/IMEBridge/PommelIMEBridge.h\"|Typo/TypoCorrector.cpp:"
  "Sources/PommelboxCore/WindowsKeys/WindowsKeysTap.cpp|#include \"PommelboxCore/IMEBridge/PommelIMEBridge.h\"|WindowsKeys/WindowsKeysTap.cpp:"
  "Sources/PommelboxCore/Engine/EngineCoordinator.cpp|#include \"PommelboxCore/Typo/TypoCorrector.h\"|cycle: PommelboxCore/Engine -> PommelboxCore/Typo -> PommelboxCore/Engine"
  "Sources/PommelboxCore/Hangul/KoreanLayout.cpp|#include \"PommelboxCore/Typo/KoreanIMEConfig.h\"|cycle: PommelboxCore/Hangul -> PommelboxCore/Typo -> PommelboxCore/Hangul"
  "Sources/PommelboxCore/Config/RuleStore.cpp|#include \"PommelboxCore/Typo/TypoCorrector.h\"|cycle: PommelboxCore/Config -> PommelboxCore/Typo -> PommelboxCore/Engine -> PommelboxCore/Config"
)
for entry in "${planted[@]}"; do
  n=$((n + 1))
  features "core-$n"
  file=${entry%%|*}
  rest=${entry#*|}
  folders "$dir/${file%/*}"
  printf '%s\n' "${rest%|*}" >>"$dir/$file"
  expect 1 "an include of a core layer above, or a cycle: $file: ${rest%|*}" "$dir" "${rest##*|}"
done

# Platform folders: Foundation includes only itself, and the services
# build on it and on each other one way round (Accessibility on AppKit and
# Events, AppKit on Views and Events, Views on Events: the view host hands
# keys to the event monitors, which place the pointer in Foundation's
# screen space).
platform() {
  fake "$1"
  folders "$dir"/Sources/Platform/{Foundation,Accessibility,AppKit,Views,Services}
  printf '#pragma once\n#include "Platform/Foundation/Published.h"\n' >"$dir/Sources/Platform/Foundation/Binding.h"
  printf '#pragma once\n' >"$dir/Sources/Platform/Foundation/Published.h"
  printf '#pragma once\n' >"$dir/Sources/Platform/Foundation/ScreenGeometry.h"
  printf '#pragma once\n#include "Platform/Foundation/Binding.h"\n' >"$dir/Sources/Platform/Views/View.h"
  printf '#include "Platform/Events/EventMonitors.h"\n' >"$dir/Sources/Platform/Views/ViewHost.cpp"
  printf '#pragma once\n#include "Platform/Views/View.h"\n' >"$dir/Sources/Platform/AppKit/Window.h"
  printf '#include "Platform/AppKit/Window.h"\n#include "Platform/Events/EventMonitors.h"\n' \
    >"$dir/Sources/Platform/AppKit/Window.cpp"
  printf '#pragma once\n#include "Platform/Foundation/ScreenGeometry.h"\n' >"$dir/Sources/Platform/Events/EventMonitors.h"
  printf '#pragma once\n#include "Platform/AppKit/Window.h"\n#include "Platform/Events/EventSystem.h"\n' \
    >"$dir/Sources/Platform/Accessibility/Accessibility.h"
  printf '#include "Platform/Accessibility/Accessibility.h"\n#include "Platform/AppKit/Window.h"\n' \
    >>"$dir/Sources/Platform/Services/PlatformServices.cpp"
}
platform platform-clean
expect 0 "platform folders that include each other one way round" "$dir"

# One planted include each, with what the check must name: Foundation
# including another service, one that includes it back or one that closes no
# cycle (the compression, which no folder here includes); a service
# including one that builds on it (the events Accessibility, the views
# Accessibility through the windows); the view host including the windows
# that show views, which no name lets through; and the event monitors taking
# the screens' space from AppKit, whose windows include the monitors.
planted=(
  "Sources/Platform/Foundation/Setting.h|#include \"Platform/Views/Binding.h\"|Foundation/Setting.h:"
  "Sources/Platform/Foundation/Archive.cpp|#include \"Platform/Compression/Compression.h\"|Foundation/Archive.cpp:1:"
  "Sources/Platform/Foundation/Defaults.cpp|  #  include <Platform/Services/PlatformServices.h>|Foundation/Defaults.cpp:"
  "Sources/Platform/Events/EventSystem.cpp|#include \"Platform/Accessibility/Accessibility.h\"|cycle: Platform/Accessibility -> Platform/Events -> Platform/Accessibility"
  "Sources/Platform/Views/View.h|#include \"Platform/Accessibility/Accessibility.h\"|cycle: Platform/Accessibility -> Platform/AppKit -> Platform/Views -> Platform/Accessibility"
  "Sources/Platform/Views/ViewHost.cpp|#include \"Platform/AppKit/Window.h\"|cycle: Platform/AppKit -> Platform/Views -> Platform/AppKit"
  "Sources/Platform/Events/EventMonitors.h|#include \"Platform/AppKit/ScreenGeometry.h\"|cycle: Platform/AppKit -> Platform/Events -> Platform/AppKit"
)
for entry in "${planted[@]}"; do
  n=$((n + 1))
  platform "platform-$n"
  file=${entry%%|*}
  rest=${entry#*|}
  printf '%s\n' "${rest%|*}" >>"$dir/$file"
  expect 1 "Foundation's include of another platform folder, or a cycle: $file: ${rest%|*}" "$dir" "${rest##*|}"
done

wait "${checks[@]}"
passed=0
failed=0
for k in "${!whats[@]}"; do
  if [[ ! -e $work/report-$k ]]; then
    failed=$((failed + 1))
    echo "FAILED: ${whats[k]}: not checked"
  elif [[ -s $work/report-$k ]]; then
    failed=$((failed + 1))
    cat "$work/report-$k"
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
