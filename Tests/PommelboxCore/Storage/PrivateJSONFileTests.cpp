/*
 * Tests for PrivateJSONFile, which saves and loads one JSON document at a fixed path. A small Note
 * type drives them: its to_json refuses the title "unencodable", and its dates go through
 * json_dates. Saves create missing folders, leave a mode-0600 file with no temporary beside it,
 * write through a symlink to its target, and leave the old bytes when encoding fails. Loads move
 * undecodable files aside to .bak, or to a stamped .bak- name, but report and leave in place
 * whatever cannot be read. A fork-and-kill loop checks that a killed writer never leaves a torn
 * file.
 */
#include "PommelboxCore/Storage/PrivateJSONFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Platform/Backup/BackupExclusion.h"
#include "Platform/Foundation/JsonValue.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

namespace pommelbox::private_json_file_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Compared field by field, so a load can be checked against the note that was saved.
struct Note {
  std::string title;
  double savedAt = 0;
  int count = 0;
  bool operator==(const Note&) const = default;
};

void to_json(nlohmann::json& j, const Note& n) {
  // Throws for one title so tests can force an encoding failure. savedAt also throws out_of_range
  // for dates that json_dates cannot write.
  if (n.title == "unencodable") throw std::invalid_argument("refused");
  j = {{"title", n.title}, {"savedAt", json_dates::encode(n.savedAt)}, {"count", n.count}};
}
void from_json(const nlohmann::json& j, Note& n) {
  // at() and get() throw on a missing key or a wrong type, and that is what makes a file
  // undecodable.
  n.title = j.at("title").get<std::string>();
  n.savedAt = json_dates::decode(j.at("savedAt"));
  n.count = j.at("count").get<int>();
}

// Reads in binary so the exact bytes on disk can be compared.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Sorted, so comparisons do not depend on the order the folder lists its entries.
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
  // A failed load creates no file, temporary or folder.
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(PrivateJSONFileTests, SaveCreatesFolderChainWithPrivateFileAndNoTemporary) {
  TempDir dir;
  const std::string path = dir.path() + "/a/b/c/store.json";
  PrivateJSONFile file{path};
  ASSERT_TRUE(file.save(Note{"x", 1700000000, 3}));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner's read and write bits remain.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Only the target is left; no temporary file stays beside it.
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
  // Each damaged sample gets a fresh folder, so its .bak names start empty.
  for (const std::string& content : damaged) {
    SCOPED_TRACE(content);
    TempDir dir;
    const std::string path = dir.file("store.json");
    write(path, content);
    PrivateJSONFile file{path};
    EXPECT_FALSE(file.load<Note>());
    EXPECT_FALSE(fs::exists(path));
    // The first damaged file is renamed to .bak with its bytes unchanged.
    EXPECT_EQ(slurp(path + ".bak"), content);

    // A second damaged file keeps the first copy and gets the seconds suffix.
    write(path, "second");
    // .bak is taken, so this one goes to store.json.bak-<digits>. That name sorts after
    // store.json.bak, so it is names[1].
    EXPECT_FALSE(file.load<Note>());
    EXPECT_EQ(slurp(path + ".bak"), content);
    const auto names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 2u);
    const std::string& stamped = names[1];
    // rfind at position 0 tests only the prefix.
    ASSERT_EQ(stamped.rfind("store.json.bak-", 0), 0u) << stamped;
    const std::string digits = stamped.substr(std::string("store.json.bak-").size());
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(slurp(dir.file(stamped)), "second");
  }
}

// Only a file read whole and found undecodable is damage. What cannot be
// read may hold everything the user kept: it is reported and stays put.
TEST(PrivateJSONFileTests, WhatCannotBeReadIsReportedAtOnceAndLeftInPlace) {
  // plant puts something at the path before the load. exhaustDescriptors makes the load run with
  // no free descriptors.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> plant;
    bool exhaustDescriptors;
  };
  const Case cases[] = {
      {"folder", [](const std::string& path) { fs::create_directory(path); }, false},
      {"FIFO", [](const std::string& path) { ASSERT_TRUE(testing_support::makeFifo(path)); }, false},
      {"no free descriptor",
       [](const std::string& path) { write(path, R"({"title":"x","savedAt":"2024-01-01T00:00:00Z","count":5})"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("store.json");
    c.plant(path);
    const auto before = namesIn(dir.path());
    PrivateJSONFile file{path};
    platform::Result<PrivateJSONFile::Loaded> outcome;
    const auto took = testing_support::timeToRun([&] {
      // Descriptors are exhausted only inside the timed lambda and freed when the optional leaves
      // scope.
      std::optional<testing_support::NoFreeDescriptors> exhausted;
      if (c.exhaustDescriptors) exhausted.emplace();
      // The decoder must never run, since nothing was read whole.
      outcome = file.loadDocument([](const nlohmann::json&) { FAIL() << "nothing to decode"; });
    });
    ASSERT_TRUE(took) << "hangs";
    EXPECT_LT(*took, testing_support::kPromptly);
    ASSERT_FALSE(outcome) << "read";
    // The error names the path so the report points to the file that stays.
    EXPECT_NE(outcome.error().message.find(path), std::string::npos) << outcome.error().message;
    EXPECT_EQ(namesIn(dir.path()), before);
    // The next load sees everything.
    if (c.exhaustDescriptors) {
      // The file planted earlier now decodes; 2024-01-01T00:00:00Z is 1704067200.
      EXPECT_EQ(file.load<Note>(), (Note{"x", 1704067200, 5}));
    }
  }
}

TEST(PrivateJSONFileTests, EveryBadVersionKeepsItsCopyWithinOneSecond) {
  TempDir dir;
  const std::string path = dir.file("store.json");
  PrivateJSONFile file{path};
  // Four bad files in quick succession, likely within one second, so a stamp of whole seconds
  // alone could collide.
  for (int version = 1; version <= 4; ++version) {
    write(path, "bad " + std::to_string(version));
    const auto loaded = file.loadDocument([](const nlohmann::json&) {});
    ASSERT_TRUE(loaded) << loaded.error().message;
    // Setting a file aside is a successful load, with a note saying where the file went.
    EXPECT_EQ(loaded->outcome, PrivateJSONFile::LoadOutcome::setAside);
    EXPECT_NE(loaded->note.find("moved to"), std::string::npos) << loaded->note;
  }
  std::vector<std::string> contents;
  for (const std::string& name : namesIn(dir.path())) {
    // Every file left is a copy named from store.json.bak, and together they hold all four
    // contents.
    EXPECT_EQ(name.rfind("store.json.bak", 0), 0u) << name;
    contents.push_back(slurp(dir.file(name)));
  }
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"bad 1", "bad 2", "bad 3", "bad 4"}));
}

TEST(PrivateJSONFileTests, ALinkedStoreFileKeepsItsLinkAndTheTargetIsSaved) {
  TempDir dir;
  fs::create_directory(dir.file("synced"));
  const std::string target = dir.file("synced/store.json");
  const std::string path = dir.file("store.json");
  ASSERT_TRUE(PrivateJSONFile{target}.save(Note{"first", 0, 1}));
  // The store path becomes a symlink to the file saved through its target.
  fs::create_symlink(target, path);
  PrivateJSONFile file{path};
  ASSERT_TRUE(file.save(Note{"second", 0, 2}));
  // The save went through the link without replacing it with a regular file.
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(PrivateJSONFile{target}.load<Note>(), (Note{"second", 0, 2}));
  // No temporary file is left in the target's folder.
  EXPECT_EQ(namesIn(dir.file("synced")), std::vector<std::string>{"store.json"});
}

TEST(PrivateJSONFileTests, AFailedSaveSaysWhy) {
  TempDir dir;
  PrivateJSONFile file{dir.file("store.json")};
  platform::Result<> full;
  {
    testing_support::NoRoomToWrite noRoom;
    // Writes fail inside this scope only, so the next save can fail for another reason.
    full = file.saveDocument([] { return nlohmann::json::object(); }, false, false);
  }
  ASSERT_FALSE(full);
  // The message names the folder, so the failure says where it happened.
  EXPECT_NE(full.error().message.find(dir.path()), std::string::npos) << full.error().message;
  const platform::Result<> refused =
      file.saveDocument([]() -> nlohmann::json { throw std::invalid_argument("refused"); }, false, false);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("refused"), std::string::npos) << refused.error().message;
  // Neither failed save left a file or temporary behind.
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(PrivateJSONFileTests, UnencodableValueLeavesTargetUntouched) {
  TempDir dir;
  const std::string path = dir.file("store.json");
  PrivateJSONFile file{path};
  ASSERT_TRUE(file.save(Note{"before", 0, 1}));
  const std::string before = slurp(path);
  // to_json throws, and the file on disk keeps its earlier bytes.
  EXPECT_FALSE(file.save(Note{"unencodable", 0, 2}));
  EXPECT_EQ(slurp(path), before);
  // A date that could not be read back is an encoding failure too.
  EXPECT_FALSE(file.save(Note{"far", 253402300800.0, 3}));
  EXPECT_EQ(slurp(path), before);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"store.json"});
}

TEST(PrivateJSONFileTests, PrettyAndCompactDecodeAlikeWithSortedKeysAndEscapedSlashes) {
  TempDir dir;
  const Note note{"a/b", 1714555800.75, 7};
  PrivateJSONFile compact{dir.file("compact.json")}, pretty{dir.file("pretty.json")};
  ASSERT_TRUE(compact.save(note));
  ASSERT_TRUE(pretty.save(note, false, true));
  // Keys are sorted, '/' is escaped as "\/", and the .75 fraction is dropped: 1714555800.75 is
  // written as 2024-05-01T09:30:00Z.
  EXPECT_EQ(slurp(dir.file("compact.json")), R"({"count":7,"savedAt":"2024-05-01T09:30:00Z","title":"a\/b"})");
  const std::string prettyText = slurp(dir.file("pretty.json"));
  EXPECT_NE(prettyText.find('\n'), std::string::npos);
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
  // 09:00 at +09:00 is 00:00 UTC, the same instant.
  EXPECT_EQ(json_dates::decode("2000-02-29T09:00:00+09:00"), 951782400);
  // Year 0 and year 9999 are the two ends of the accepted range.
  EXPECT_EQ(json_dates::decode("0000-01-01T00:00:00Z"), -62167219200);
  EXPECT_EQ(json_dates::decode("9999-12-31T23:59:59Z"), 253402300799);
  // Rejected: a day that leap years do not give 2001, a space before the time, no zone, any
  // fraction, month 13, offsets that leave the range, and a two-digit year.
  for (const char* bad : {"2001-02-29T00:00:00Z", "2024-01-01 00:00:00Z", "2024-01-01T00:00:00",
                          "2024-01-01T00:00:00.000Z", "2024-01-01T00:00:00,5Z", "2024-13-01T00:00:00Z",
                          "0000-01-01T00:00:00+00:01", "9999-12-31T23:59:59-00:01", "24-01-01T00:00:00Z"}) {
    EXPECT_THROW(json_dates::decode(bad), platform::json::DecodeError) << bad;
  }
  // A number is refused; dates must be strings.
  EXPECT_THROW(json_dates::decode(nlohmann::json(12)), platform::json::DecodeError);
  // Whatever is written must read back.
  EXPECT_EQ(json_dates::encode(253402300799.9), "9999-12-31T23:59:59Z");
  // Anything past either end, NaN or infinity throws rather than writing a date that decode would
  // refuse.
  for (double bad : {253402300800.0, -62167219201.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(json_dates::encode(bad), std::out_of_range) << bad;
  }
}

TEST(PrivateJSONFileTests, DefaultURLIsTheAppsFolderOfTheApplicationSupportGiven) {
  // The path joins the base, the Pommelbox folder and the file name.
  EXPECT_EQ(PrivateJSONFile::defaultURL("memos.json", "/base"), "/base/Pommelbox/memos.json");
  TempDir support;
  EXPECT_EQ(PrivateJSONFile::defaultURL("memos.json", support.path()), support.path() + "/Pommelbox/memos.json");
  EXPECT_FALSE(fs::exists(support.path() + "/Pommelbox")) << "naming it makes nothing";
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
  // A fixed seed makes the sleep lengths the same on every run.
  std::mt19937 random(42);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child saves a and b in turn until it is killed.
    if (child == 0) {
      // Killed mid-way; whether a write got through is what the parent reads.
      for (int i = 0;; ++i) (void)file.save(i % 2 ? a : b);
    }
    ::usleep(static_cast<useconds_t>(2000 + random() % 30000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The target must still decode as one whole note: a or b, never a mix.
    const std::optional<Note> loaded = file.load<Note>();
    ASSERT_TRUE(loaded) << "torn target in round " << round;
    EXPECT_TRUE(*loaded == a || *loaded == b);
    // No .bak means the load never took the target for damaged.
    EXPECT_FALSE(fs::exists(path + ".bak"));
  }
}

}  // namespace
}  // namespace pommelbox::private_json_file_tests
