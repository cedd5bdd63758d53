/*
 * Tests PrivateJSONFile, which saves a value as JSON in a file only its owner may read and loads
 * it back as an optional. Saving creates missing folders and leaves no temporary file, and a
 * failed encode leaves the existing file as it was. Loading a file that cannot be decoded moves it
 * aside to .bak, or to .bak-<digits> once .bak exists, and returns nothing. Dates go through
 * json_dates as whole-second UTC strings, and a fork-and-kill run checks that a killed writer
 * leaves only whole content.
 */
#include "PommelboxCore/Notes/PrivateJSONFile.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Backup/BackupExclusion.h"
#include "Platform/Foundation/Json.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::TempHome;

// A test record whose title, date and count each take a different JSON path.
struct Note {
  std::string title;
  double savedAt = 0;
  int count = 0;
  bool operator==(const Note&) const = default;
};

void to_json(nlohmann::json& j, const Note& n) {
  // The title "unencodable" makes encoding throw, so a test can force a save to fail.
  if (n.title == "unencodable") throw std::invalid_argument("refused");
  j = {{"title", n.title}, {"savedAt", json_dates::encode(n.savedAt)}, {"count", n.count}};
}
void from_json(const nlohmann::json& j, Note& n) {
  n.title = j.at("title").get<std::string>();
  n.savedAt = json_dates::decode(j.at("savedAt"));
  n.count = j.at("count").get<int>();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Names are sorted, so a plain .bak comes before its digit-stamped sibling.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PrivateJSONFileTests, MissingFileLoadsNothingAndCreatesNothing) {
  TempDir dir;
  PrivateJSONFile file{dir.file("store.json")};
  EXPECT_FALSE(file.load<Note>());
  // Loading a missing file must not create the folder contents or a backup.
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(PrivateJSONFileTests, SaveCreatesFolderChainWithPrivateFileAndNoTemporary) {
  TempDir dir;
  const std::string path = dir.path() + "/a/b/c/store.json";
  PrivateJSONFile file{path};
  ASSERT_TRUE(file.save(Note{"x", 1700000000, 3}));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner's read and write bits are set, and no other mode bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The folder holds only the target, so no temporary survives a save.
  EXPECT_EQ(namesIn(dir.path() + "/a/b/c"), std::vector<std::string>{"store.json"});
  EXPECT_EQ(file.load<Note>(), (Note{"x", 1700000000, 3}));
}

TEST(PrivateJSONFileTests, UndecodableFilesMoveAsideToBakThenBakSeconds) {
  // Empty, truncated, another format, a missing field, a date of another form.
  const std::vector<std::string> damaged = {
      "",
      R"({"title":"x","count":1,"savedAt":"2024-01-01T00:00:0)",
      "\x89PNG\r\n",
      R"({"title":"x","savedAt":"2024-01-01T00:00:00Z"})",
      R"({"title":"x","count":1,"savedAt":"2024-01-01T00:00:00.5Z"})",
      R"({"title":"x","count":1,"savedAt":1704067200})",
  };
  // The damaged cases include a missing count, a fractional-second date and a numeric date; each
  // must fail to decode.
  for (const std::string& content : damaged) {
    SCOPED_TRACE(content);
    TempDir dir;
    const std::string path = dir.file("store.json");
    write(path, content);
    PrivateJSONFile file{path};
    EXPECT_FALSE(file.load<Note>());
    // The damaged file is moved, not copied: the target is gone afterwards.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(slurp(path + ".bak"), content);

    // A second damaged file keeps the first copy and gets the seconds suffix.
    write(path, "second");
    EXPECT_FALSE(file.load<Note>());
    EXPECT_EQ(slurp(path + ".bak"), content);
    const auto names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 2u);
    // The stamped copy sorts after the plain .bak.
    const std::string stamped = names[1];
    ASSERT_EQ(stamped.rfind("store.json.bak-", 0), 0u) << stamped;
    const std::string digits = stamped.substr(std::string("store.json.bak-").size());
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(slurp(dir.file(stamped)), "second");
  }
}

TEST(PrivateJSONFileTests, FolderAtTargetIsUnreadableAndMovedAside) {
  TempDir dir;
  const std::string path = dir.file("store.json");
  fs::create_directory(path);
  // A directory at the target fails to load and is moved aside like a damaged file.
  EXPECT_FALSE(PrivateJSONFile{path}.load<Note>());
  EXPECT_TRUE(fs::is_directory(path + ".bak"));
  EXPECT_FALSE(fs::exists(path));
}

TEST(PrivateJSONFileTests, UnencodableValueLeavesTargetUntouched) {
  TempDir dir;
  const std::string path = dir.file("store.json");
  PrivateJSONFile file{path};
  ASSERT_TRUE(file.save(Note{"before", 0, 1}));
  const std::string before = slurp(path);
  EXPECT_FALSE(file.save(Note{"unencodable", 0, 2}));
  EXPECT_EQ(slurp(path), before);
  // A date that could not be read back is an encoding failure too.
  EXPECT_FALSE(file.save(Note{"far", 253402300800.0, 3}));
  EXPECT_EQ(slurp(path), before);
  // Failed saves leave no .tmp next to the target.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(PrivateJSONFileTests, PrettyAndCompactDecodeAlikeWithSortedKeysAndEscapedSlashes) {
  TempDir dir;
  const Note note{"a/b", 1714555800.75, 7};
  PrivateJSONFile compact{dir.file("compact.json")}, pretty{dir.file("pretty.json")};
  ASSERT_TRUE(compact.save(note));
  // The third argument asks for pretty output; the second is the backup-exclusion flag.
  ASSERT_TRUE(pretty.save(note, false, true));
  // Compact output sorts the keys and writes the slash in the title escaped.
  EXPECT_EQ(slurp(dir.file("compact.json")),
            R"({"count":7,"savedAt":"2024-05-01T09:30:00Z","title":"a\/b"})");
  const std::string prettyText = slurp(dir.file("pretty.json"));
  EXPECT_NE(prettyText.find("\n"), std::string::npos);
  EXPECT_LT(prettyText.find("\"count\""), prettyText.find("\"savedAt\""));
  EXPECT_LT(prettyText.find("\"savedAt\""), prettyText.find("\"title\""));
  // The date comes back truncated to the second.
  const Note expected{"a/b", 1714555800, 7};
  EXPECT_EQ(compact.load<Note>(), expected);
  EXPECT_EQ(pretty.load<Note>(), expected);
}

TEST(PrivateJSONFileTests, DatesReadOnlyInternetDateTimeWithoutFraction) {
  EXPECT_EQ(json_dates::encode(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(json_dates::encode(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(json_dates::encode(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(json_dates::decode("2000-02-29T00:00:00Z"), 951782400);
  EXPECT_EQ(json_dates::decode("2000-02-29T09:00:00+09:00"), 951782400);
  // Years 0000 through 9999 are the accepted range, and both ends decode.
  EXPECT_EQ(json_dates::decode("0000-01-01T00:00:00Z"), -62167219200);
  EXPECT_EQ(json_dates::decode("9999-12-31T23:59:59Z"), 253402300799);
  // Rejected forms: 29 February in a non-leap year, a space separator, no zone, any fraction,
  // month 13, an offset that moves the instant outside years 0000 to 9999, and a two-digit year.
  for (const char* bad : {"2001-02-29T00:00:00Z", "2024-01-01 00:00:00Z", "2024-01-01T00:00:00",
                          "2024-01-01T00:00:00.000Z", "2024-01-01T00:00:00,5Z", "2024-13-01T00:00:00Z",
                          "0000-01-01T00:00:00+00:01", "9999-12-31T23:59:59-00:01", "24-01-01T00:00:00Z"}) {
    EXPECT_THROW(json_dates::decode(bad), platform::json::DecodeError) << bad;
  }
  // Only JSON strings decode as dates.
  EXPECT_THROW(json_dates::decode(nlohmann::json(12)), platform::json::DecodeError);
  // Whatever is written must read back.
  EXPECT_EQ(json_dates::encode(253402300799.9), "9999-12-31T23:59:59Z");
  for (double bad : {253402300800.0, -62167219201.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(json_dates::encode(bad), nlohmann::json::exception) << bad;
  }
}

TEST(PrivateJSONFileTests, DefaultURLUnderBaseOrApplicationSupport) {
  EXPECT_EQ(PrivateJSONFile::defaultURL("memos.json", std::string("/base")), "/base/Pommelbox/memos.json");
  TempHome home;
  EXPECT_EQ(PrivateJSONFile::defaultURL("memos.json"),
            home.path() + "/Library/Application Support/Pommelbox/memos.json");
  // Working out the default path creates no folder.
  EXPECT_FALSE(fs::exists(home.path() + "/Library"));
}

TEST(PrivateJSONFileTests, ExcludedFromBackupWhenAsked) {
  TempDir dir;
  PrivateJSONFile file{dir.file("store.json")};
  ASSERT_TRUE(file.save(Note{}, /*excludeFromBackup=*/true));
  // Some file systems keep no user attributes; saving still succeeds there.
  if (auto excluded = platform::backup::isExcludedFromBackup(file.url())) {
    EXPECT_TRUE(*excluded);
  }
}

TEST(PrivateJSONFileTests, KilledWriterNeverLeavesTornTarget) {
  TempDir dir;
  const std::string path = dir.file("store.json");
  PrivateJSONFile file{path};
  // Large enough that a write takes a while, so kills land mid-write.
  const Note a{std::string(2 << 20, 'a'), 0, 1};
  const Note b{std::string(3 << 20, 'b'), 0, 2};
  ASSERT_TRUE(file.save(a));
  std::mt19937 random(42);
  // In each round a child saves in a loop and is killed after 2 to about 32 milliseconds, at a
  // random point in a save.
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child alternates values forever and never returns; only the kill ends it.
      for (int i = 0;; ++i) file.save(i % 2 ? a : b);
    }
    ::usleep(static_cast<useconds_t>(2000 + random() % 30000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::optional<Note> loaded = file.load<Note>();
    ASSERT_TRUE(loaded) << "torn target in round " << round;
    EXPECT_TRUE(*loaded == a || *loaded == b);
    // Loading would move a damaged target to .bak, so the absence of .bak confirms that a whole
    // file was read.
    EXPECT_FALSE(fs::exists(path + ".bak"));
  }
}

}  // namespace
}  // namespace pommelbox
