#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <limits>
#include <random>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Config/ConfigCoding.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "Support/CapturedLog.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

namespace rule_store_tests {

using namespace pommelbox;
using MK = ModifierKey;
using Error = RuleStore::StoreError;
namespace files = platform::files;

namespace {

Rule tap(std::string id, MK key, std::string a = "a", std::string b = "b") {
  return Rule{std::move(id), true, Trigger::modifierTap(key), Action::toggle({std::move(a), "A"}, {std::move(b), "B"}),
              true};
}
Rule shortcut(std::string id, std::uint16_t code) {
  return Rule{std::move(id), true, Trigger::shortcut({code, {MK::leftControl}}), Action::toggle({"a", "A"}, {"b", "B"}),
              false};
}

// Runs `f` and returns the StoreError it throws; fails the test otherwise.
template <class F>
Error errorOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no StoreError thrown";
  return Error(Error::NotLoaded{});
}

std::vector<std::string> folderContents(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kOneRule = R"({"schemaVersion":0,"rules":[{"id":"r1","enabled":true,)"
                             R"("trigger":{"type":"modifier_tap","key":"rightCommand"},)"
                             R"("action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},)"
                             R"("sourceB":{"sourceId":"b","displayName":"B"}}}]})";

std::string withTrigger(const std::string& trigger) {
  std::string text = kOneRule;
  const std::string tapTrigger = R"({"type":"modifier_tap","key":"rightCommand"})";
  text.replace(text.find(tapTrigger), tapTrigger.size(), trigger);
  return text;
}

class RuleStoreTest : public testing::Test {
 protected:
  testing_support::TempDir dir;
  platform::ManualClock clock{1765500000.75};
  std::string path = dir.file("Pommelbox/config.json");

  RuleStore makeStore() { return RuleStore(path, clock.function()); }
  void writeFile(const std::string& text) {
    ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
    ASSERT_TRUE(files::writeAtomically(path, text));
  }
  std::string fileText() { return files::readFile(path).value_or("<none>"); }
};

}  // namespace

TEST_F(RuleStoreTest, NoFileLoadsEmptyAndFirstEditCreatesIt) {
  RuleStore store = makeStore();
  store.load();
  EXPECT_EQ(store.config(), Config::empty());
  EXPECT_FALSE(files::exists(files::parentPath(path)));

  const Rule r = tap("r1", MK::rightCommand);
  EXPECT_EQ(store.add(r), r);
  EXPECT_EQ(fileText(), ConfigCoding::encode(Config{1, {r}}));
  EXPECT_EQ(files::permissions(path), 0600u);
  RuleStore again = makeStore();
  again.load();
  EXPECT_EQ(again.config(), store.config());
}

TEST_F(RuleStoreTest, EditsBeforeLoadAreRefused) {
  writeFile(kOneRule);
  RuleStore store = makeStore();
  const Error notLoaded(Error::NotLoaded{});
  EXPECT_EQ(errorOf([&] { store.add(tap("r2", MK::leftOption)); }), notLoaded);
  EXPECT_EQ(errorOf([&] { store.update(tap("r1", MK::leftOption)); }), notLoaded);
  EXPECT_EQ(errorOf([&] { store.remove("r1"); }), notLoaded);
  EXPECT_EQ(errorOf([&] { store.setEnabled("r1", false); }), notLoaded);
  EXPECT_EQ(fileText(), kOneRule);
}

TEST_F(RuleStoreTest, UndecodableFilesAreCopiedAsideAndKept) {
  const std::string forms[] = {
      "{}",
      "",
      "not json",
      R"({"schemaVersion":2})",
      R"({"schemaVersion":3,"rules":[)",
      R"({"schemaVersion":"2","rules":[]})",
      R"({"schemaVersion":1,"rules":[{"id":"r"}]})",
      R"({"schemaVersion":1,"rules":{}})",
      withTrigger(R"({"type":"modifier_tap","key":"fn"})"),
      withTrigger(R"({"type":"modifier_tap","key":"LeftShift"})"),
      withTrigger(R"({"type":"double_tap","key":"leftOption"})"),
      withTrigger(R"({"type":"shortcut","keyCode":65536,"modifiers":[]})"),
      withTrigger(R"({"type":"shortcut","keyCode":-1,"modifiers":[]})"),
      withTrigger(R"({"type":"shortcut","keyCode":"49","modifiers":[]})"),
      withTrigger(R"({"type":"shortcut","keyCode":49,"modifiers":["leftShift","x"]})"),
      withTrigger(R"({"type":"shortcut","keyCode":49})"),
      [] {
        std::string text = kOneRule;
        text.replace(text.find("toggle_input_source"), 19, "select_input_source");
        return text;
      }(),
      [] {
        std::string text = kOneRule;
        text.replace(text.find("true"), 4, "1");
        return text;
      }(),
  };
  for (const std::string& text : forms) {
    SCOPED_TRACE(text);
    clock.advance(1);
    writeFile(text);
    RuleStore store = makeStore();
    const Error e = errorOf([&] { store.load(); });
    const std::string backup = path + ".corrupt-" + std::to_string(static_cast<long long>(clock.now()));
    EXPECT_EQ(e, Error(Error::Corrupt{backup}));
    EXPECT_EQ(files::readFile(backup), text);
    EXPECT_EQ(fileText(), text);
    EXPECT_EQ(errorOf([&] { store.add(tap("r", MK::leftOption)); }), Error(Error::NotLoaded{}));
  }
}

TEST_F(RuleStoreTest, SecondCopyInTheSameSecondIsNotMade) {
  writeFile("{}");
  RuleStore store = makeStore();
  const std::string first = path + ".corrupt-1765500000";
  EXPECT_EQ(errorOf([&] { store.load(); }), Error(Error::Corrupt{first}));
  clock.advance(0.2);
  writeFile("[]");
  EXPECT_EQ(errorOf([&] { store.load(); }), Error(Error::Corrupt{std::nullopt}));
  EXPECT_EQ(files::readFile(first), "{}") << "never overwritten";

  // A clock that names no second names no copy either.
  for (const double now : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e19}) {
    clock.set(now);
    EXPECT_EQ(errorOf([&] { store.load(); }), Error(Error::Corrupt{std::nullopt})) << now;
  }
  EXPECT_EQ(folderContents(files::parentPath(path)).size(), 2u);  // the file and the one copy
}

// Every launch loads the file again: a damaged file that stays as it is
// must not pile up one full copy per launch.
TEST_F(RuleStoreTest, BytesAlreadySetAsideAreNotCopiedAgain) {
  testing_support::CapturedLog log("RuleStore");
  const std::string damaged = R"({"schemaVersion":1,"rules":[{"id":)";
  writeFile(damaged);
  const std::string first = path + ".corrupt-1765500000";
  for (int launch = 0; launch < 3; ++launch) {
    SCOPED_TRACE(launch);
    RuleStore store = makeStore();
    EXPECT_EQ(errorOf([&] { store.load(); }), Error(Error::Corrupt{first})) << "names the copy that holds the bytes";
    clock.advance(60);
  }
  EXPECT_EQ(folderContents(files::parentPath(path)),
            (std::vector<std::string>{"config.json", "config.json.corrupt-1765500000"}));

  // Other bytes are set aside anew; a same-named file of the same size, a
  // link to one with the same bytes or another file's copy does not count.
  ASSERT_TRUE(files::writeAtomically(path + ".corrupt-1", std::string(damaged.size(), 'x')));
  std::filesystem::create_symlink(first, path + ".corrupt-2");
  ASSERT_TRUE(files::writeAtomically(files::parentPath(path) + "/other.json.corrupt-3", "{}"));
  writeFile("{}");
  RuleStore store = makeStore();
  const std::string second = path + ".corrupt-" + std::to_string(static_cast<long long>(clock.now()));
  EXPECT_EQ(errorOf([&] { store.load(); }), Error(Error::Corrupt{second}));
  EXPECT_EQ(files::readFile(second), "{}");
  clock.advance(1);
  EXPECT_EQ(errorOf([&] { store.load(); }), Error(Error::Corrupt{second}));
  EXPECT_EQ(files::readFile(first), damaged);

  // One line per load, naming the file, the reader's reason and the copy.
  const auto records = log.records();
  ASSERT_EQ(records.size(), 5u) << log.text();
  EXPECT_EQ(records[0].level, platform::LogLevel::error);
  EXPECT_EQ(records[0].message,
            "rule file not loaded: " + path +
                " cannot be decoded (not JSON: parse error at line 1, column 35: syntax error while parsing "
                "value - unexpected end of input; expected '[', '{', or a literal); a copy is at " +
                first);
  EXPECT_EQ(records[3].message,
            "rule file not loaded: " + path + " cannot be decoded (schemaVersion: missing); a copy is at " + second);
}

TEST_F(RuleStoreTest, LoadFailuresAreLoggedOnceWithTheFileAndTheReason) {
  testing_support::CapturedLog log("RuleStore");
  RuleStore store = makeStore();
  // A token as long as the file is quoted by the reader only in part.
  writeFile(R"({"schemaVersion":1,"rules":[{"id":")" + std::string(100000, 'x'));
  EXPECT_THROW(store.load(), Error);
  writeFile(R"({"schemaVersion":3,"rules":[]})");
  EXPECT_THROW(store.load(), Error);
  ASSERT_TRUE(files::removeItem(path));
  ASSERT_TRUE(files::createDirectories(path));
  EXPECT_THROW(store.load(), RuleStore::ReadError);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u) << log.text();
  EXPECT_TRUE(
      records[0].message.starts_with("rule file not loaded: " + path + " cannot be decoded (not JSON: parse error"))
      << records[0].message;
  EXPECT_LT(records[0].message.size(), 400u + 2 * path.size());
  EXPECT_EQ(records[1].message,
            "rule file not loaded: " + path + " has the newer schema version 3 and is left as it is");
  EXPECT_EQ(records[2].message, "rule file not loaded: cannot read " + path + ": Is a directory");
}

// A rule file of tens of megabytes would hold the main thread for seconds
// and take hundreds of megabytes to decode: it is refused before it is
// read, never copied, and the store stays unloaded.
TEST_F(RuleStoreTest, OversizedFilesAreRefusedUnread) {
  testing_support::CapturedLog log("RuleStore");
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  // Sparse: nothing of it is on disk, and reading it would fill memory.
  constexpr std::uint64_t huge = 256ull * 1024 * 1024;
  ASSERT_TRUE(files::writeAtomically(path, ""));
  std::filesystem::resize_file(path, huge);
  RuleStore store = makeStore();
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  try {
    store.load();
    ADD_FAILURE() << "loaded";
  } catch (const RuleStore::ReadError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot read " + path + ": 268435456 bytes, more than the 2097152 a rule file may hold");
  }
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "KiB of peak memory grown";
  EXPECT_EQ(folderContents(files::parentPath(path)), std::vector<std::string>{"config.json"});
  EXPECT_EQ(errorOf([&] { store.add(tap("r", MK::leftOption)); }), Error(Error::NotLoaded{}));
  EXPECT_EQ(files::fileSize(path), huge);
  EXPECT_EQ(log.count("rule file not loaded: cannot read " + path + ": 268435456 bytes"), 1u) << log.text();

  // The bound itself is still read (and this content set aside as usual);
  // one byte more is not.
  ASSERT_TRUE(files::writeAtomically(path, std::string(RuleStore::maximumFileSize, ' ')));
  EXPECT_NE(errorOf([&] { store.load(); }).as<Error::Corrupt>(), nullptr);
  ASSERT_TRUE(files::writeAtomically(path, std::string(RuleStore::maximumFileSize + 1, ' ')));
  EXPECT_THROW(store.load(), RuleStore::ReadError);

  // A store that had loaded refuses the oversized file at its next edit
  // too, and writes nothing over it.
  writeFile(kOneRule);
  store.load();
  ASSERT_TRUE(files::writeAtomically(path, std::string(RuleStore::maximumFileSize + 1, ' ')));
  EXPECT_THROW(store.add(tap("r2", MK::leftOption)), RuleStore::ReadError);
  EXPECT_EQ(files::fileSize(path), RuleStore::maximumFileSize + 1);
}

TEST_F(RuleStoreTest, NewerSchemaIsRefusedUntouched) {
  writeFile(R"({"schemaVersion":3,"rules":[{"nonsense":true}]})");
  RuleStore store = makeStore();
  EXPECT_EQ(errorOf([&] { store.load(); }), Error(Error::UnsupportedSchemaVersion{3}));
  EXPECT_EQ(folderContents(files::parentPath(path)), std::vector<std::string>{"config.json"});
}

TEST_F(RuleStoreTest, OldSchemaLoadsAsIsAndIsRewrittenByTheNextEdit) {
  writeFile(kOneRule);
  RuleStore store = makeStore();
  store.load();
  EXPECT_EQ(store.config().schemaVersion, 0);
  store.setEnabled("r1", true);  // written even without a change
  EXPECT_EQ(ConfigCoding::decode(fileText()).schemaVersion, 1);
}

// A store that loaded once and then fails to reload must not overwrite the
// newer or damaged file with its old rules at the next edit.
TEST_F(RuleStoreTest, FailedReloadRefusesEditsAndNeverOverwritesTheFile) {
  writeFile(kOneRule);
  RuleStore store = makeStore();
  store.load();
  const Config loaded = store.config();

  const std::string newer = R"({"schemaVersion":3,"rules":[]})";
  const std::string damaged = R"({"schemaVersion":2,"rules":[{"id":)";
  for (const std::string& text : {newer, damaged}) {
    SCOPED_TRACE(text);
    clock.advance(1);
    writeFile(text);
    EXPECT_THROW(store.load(), Error);
    EXPECT_EQ(store.config(), loaded);
    EXPECT_EQ(errorOf([&] { store.add(tap("r2", MK::leftOption)); }), Error(Error::NotLoaded{}));
    EXPECT_EQ(errorOf([&] { store.setEnabled("r1", false); }), Error(Error::NotLoaded{}));
    EXPECT_EQ(fileText(), text);
  }

  // Unreadable (a folder in the file's place): the same caution, for a store
  // that had loaded as for one that never did.
  writeFile(kOneRule);
  store.load();
  ASSERT_TRUE(files::removeItem(path));
  ASSERT_TRUE(files::createDirectories(path));
  EXPECT_THROW(store.load(), RuleStore::ReadError);
  EXPECT_EQ(errorOf([&] { store.remove("r1"); }), Error(Error::NotLoaded{}));
  RuleStore reloaded = makeStore();
  try {
    reloaded.load();
    ADD_FAILURE() << "a folder in the file's place loaded";
  } catch (const RuleStore::ReadError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read " + path + ": Is a directory");
  }
  EXPECT_EQ(errorOf([&] { reloaded.remove("r1"); }), Error(Error::NotLoaded{}));

  // Once the file is repaired and loads, edits work again.
  ASSERT_TRUE(files::removeItem(path));
  writeFile(kOneRule);
  store.load();
  store.add(tap("r2", MK::leftOption));
  EXPECT_EQ(store.config().rules.size(), 2u);
}

// A path that cannot be looked at may hide rules: it is no empty rule list
// that the first edit could write over.
TEST_F(RuleStoreTest, PathThatCannotBeCheckedIsUnreadableNotEmpty) {
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  std::filesystem::create_symlink(path, path);
  RuleStore store = makeStore();
  EXPECT_THROW(store.load(), RuleStore::ReadError);
  EXPECT_EQ(errorOf([&] { store.add(tap("r", MK::leftOption)); }), Error(Error::NotLoaded{}));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
}

TEST_F(RuleStoreTest, AddChecksIdsBeforeValidation) {
  RuleStore store = makeStore();
  store.load();
  store.add(tap("r1", MK::rightCommand));
  EXPECT_EQ(errorOf([&] { store.add(tap("r1", MK::leftShift, "", "")); }), Error(Error::DuplicateId{"r1"}));
  EXPECT_EQ(errorOf([&] { store.add(tap("R1", MK::rightCommand)); }),
            Error(Error::Invalid{{RuleIssue{RuleIssue::DuplicateTrigger{"r1"}}}}));
  store.add(tap("R1", MK::leftOption));  // ids differing in case are distinct
  EXPECT_EQ(store.config().rules.size(), 2u);
}

TEST_F(RuleStoreTest, SchemaVersionFollowsShortcutRules) {
  RuleStore store = makeStore();
  store.load();
  store.add(tap("t", MK::rightCommand));
  EXPECT_EQ(ConfigCoding::decode(fileText()).schemaVersion, 1);
  store.add(shortcut("s", 49));
  EXPECT_EQ(ConfigCoding::decode(fileText()).schemaVersion, 2);
  store.setEnabled("s", false);
  EXPECT_EQ(ConfigCoding::decode(fileText()).schemaVersion, 2);
  store.remove("s");
  EXPECT_EQ(ConfigCoding::decode(fileText()).schemaVersion, 1);
  EXPECT_EQ(store.config().schemaVersion, 1);
}

TEST_F(RuleStoreTest, UpdateRemoveAndSetEnabled) {
  writeFile(
      R"({"schemaVersion":1,"rules":[)"
      R"({"id":"d","enabled":true,"trigger":{"type":"modifier_tap","key":"rightCommand"},)"
      R"("action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},"sourceB":{"sourceId":"b","displayName":"B"}}},)"
      R"({"id":"o","enabled":true,"trigger":{"type":"modifier_tap","key":"leftOption"},)"
      R"("action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},"sourceB":{"sourceId":"b","displayName":"B"}}},)"
      R"({"id":"d","enabled":true,"trigger":{"type":"modifier_tap","key":"rightOption"},)"
      R"("action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},"sourceB":{"sourceId":"b","displayName":"B"}}}]})");
  RuleStore store = makeStore();
  store.load();

  store.setEnabled("d", false);
  EXPECT_FALSE(store.config().rules[0].enabled);
  EXPECT_TRUE(store.config().rules[2].enabled);

  EXPECT_EQ(errorOf([&] { store.update(tap("o", MK::rightCommand)); }),
            Error(Error::Invalid{{RuleIssue{RuleIssue::DuplicateTrigger{"d"}}}}));
  Rule renamed = tap("o", MK::leftOption, "x", "y");
  store.update(renamed);  // same trigger as before: no duplicate of itself
  EXPECT_EQ(store.config().rules[1], renamed);
  EXPECT_EQ(errorOf([&] { store.update(tap("missing", MK::leftCommand)); }), Error(Error::NotFound{"missing"}));
  store.update(tap("d", MK::leftCommand));  // of two rules with one id, the first
  EXPECT_EQ(store.config().rules[0].trigger, Trigger::modifierTap(MK::leftCommand));
  EXPECT_EQ(store.config().rules[2].trigger, Trigger::modifierTap(MK::rightOption));

  store.remove("d");
  ASSERT_EQ(store.config().rules.size(), 1u);
  EXPECT_EQ(store.config().rules[0].id, "o");
  EXPECT_EQ(errorOf([&] { store.remove("d"); }), Error(Error::NotFound{"d"}));
  EXPECT_EQ(errorOf([&] { store.setEnabled("d", true); }), Error(Error::NotFound{"d"}));
  EXPECT_EQ(ConfigCoding::decode(fileText()), store.config());
}

TEST_F(RuleStoreTest, FailedWriteRollsBack) {
  RuleStore store = makeStore();
  store.load();
  store.add(tap("r1", MK::rightCommand));
  const Config before = store.config();
  const std::string fileBefore = fileText();

  // A full disk makes the write fail, whoever runs the test.
  std::optional<Error> e;
  {
    testing_support::NoRoomToWrite full;
    e = errorOf([&] { store.add(shortcut("s", 49)); });
  }
  EXPECT_NE(e->as<Error::WriteFailed>(), nullptr);
  EXPECT_EQ(store.config(), before);
  EXPECT_EQ(fileText(), fileBefore);

  store.add(tap("r2", MK::leftOption));
  EXPECT_EQ(store.config().schemaVersion, 1);
  EXPECT_EQ(store.config().rules.size(), 2u);

  // Text that is no UTF-8 cannot be written as JSON: the same roll-back.
  const Config two = store.config();
  const std::string fileTwo = fileText();
  EXPECT_NE(errorOf([&] { store.add(tap("r3\xff", MK::rightOption)); }).as<Error::WriteFailed>(), nullptr);
  EXPECT_EQ(store.config(), two);
  EXPECT_EQ(fileText(), fileTwo);

  // A file where the folder should be.
  RuleStore blocked(dir.file("blocker/config.json"), clock.function());
  ASSERT_TRUE(files::writeAtomically(dir.file("blocker"), "x"));
  blocked.load();
  EXPECT_NE(errorOf([&] { blocked.add(tap("r", MK::leftOption)); }).as<Error::WriteFailed>(), nullptr);
  EXPECT_TRUE(blocked.config().rules.empty());
}

// The app may be pointed at a bare file name: it lives in the working folder.
TEST_F(RuleStoreTest, BareFileNameIsWrittenInTheWorkingFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  RuleStore store("rules.json", clock.function());
  store.load();
  const Rule r = tap("r1", MK::rightCommand);
  EXPECT_NO_THROW(store.add(r));
  std::filesystem::current_path(previous);
  EXPECT_EQ(files::readFile(dir.file("rules.json")), ConfigCoding::encode(Config{1, {r}}));
}

TEST(RuleStoreDefaultPath, InTheAppsFolderOfTheApplicationSupportGiven) {
  testing_support::TempDir support;
  EXPECT_EQ(RuleStore::defaultFilePath(support.path()), support.path() + "/Pommelbox/config.json");
  EXPECT_FALSE(files::exists(support.path() + "/Pommelbox"));
}

// Garbled rule files always end in one of the two designed load errors, the
// file stays as it was, and the store refuses edits.
TEST_F(RuleStoreTest, GarbledFilesGiveTheDesignedErrors) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 150; ++i) {
    std::string text = kOneRule.substr(0, rng() % (kOneRule.size() + 1));
    for (std::size_t k = rng() % 4; k > 0 && !text.empty(); --k) text[rng() % text.size()] = static_cast<char>(rng());
    clock.advance(1);
    writeFile(text);
    RuleStore store = makeStore();
    try {
      store.load();
      continue;  // a flip that left valid JSON of the right form
    } catch (const Error& e) {
      EXPECT_TRUE(e.as<Error::Corrupt>() || e.as<Error::UnsupportedSchemaVersion>()) << e.what();
    }
    EXPECT_EQ(fileText(), text);
    EXPECT_THROW(store.remove("r1"), Error);
  }
}

// Another store (another process, as far as the file knows) edits the same
// file: each edit builds on the rules the file holds now.
TEST_F(RuleStoreTest, AnEditAppliesToTheRulesAnotherWriterSavedMeanwhile) {
  RuleStore mine = makeStore(), theirs = makeStore();
  mine.load();
  theirs.load();
  theirs.add(tap("theirs", MK::rightCommand));
  mine.add(tap("mine", MK::leftOption));
  EXPECT_EQ(mine.config().rules.size(), 2u);
  EXPECT_EQ(ConfigCoding::decode(fileText()).rules.size(), 2u);

  // Validation judges the newer rules: their trigger is taken now.
  theirs.load();
  theirs.add(tap("third", MK::rightOption));
  const Error taken = errorOf([&] { mine.add(tap("late", MK::rightOption)); });
  ASSERT_NE(taken.as<Error::Invalid>(), nullptr);
  EXPECT_EQ(mine.config().rules.size(), 3u);  // memory follows the file, not the refused edit
  EXPECT_EQ(errorOf([&] { mine.remove("gone"); }), Error(Error::NotFound{"gone"}));

  // A file that no longer decodes refuses the edit as a failed load does.
  clock.advance(1);
  writeFile(R"({"schemaVersion":2,"rules":[{"id":)");
  EXPECT_NE(errorOf([&] { mine.setEnabled("mine", false); }).as<Error::Corrupt>(), nullptr);
  EXPECT_EQ(errorOf([&] { mine.setEnabled("mine", false); }), Error(Error::NotLoaded{}));
  EXPECT_EQ(fileText(), R"({"schemaVersion":2,"rules":[{"id":)");
}

// Two processes adding 60 rules each lost half of them, and readers saw
// torn files, while both shared one temporary file and no lock.
TEST_F(RuleStoreTest, TwoProcessesAddingRulesLoseNoneAndNeverShowATornFile) {
  constexpr int kPerProcess = 60;
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  const ModifierSet families[] = {{MK::leftControl}, {MK::leftCommand}, {MK::rightControl}, {MK::rightCommand}};
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      RuleStore store(path, platform::wallClockNow, {.timeout = 30});
      int status = 0;
      try {
        store.load();
        for (int i = 0; i < kPerProcess; ++i) {
          const auto code = static_cast<std::uint16_t>(i % 30);
          store.add(Rule{"p" + std::to_string(p) + "-" + std::to_string(i), true,
                         Trigger::shortcut({code, families[p * 2 + i / 30]}), Action::toggle({"a", "A"}, {"b", "B"}),
                         false});
        }
      } catch (const std::exception&) {
        status = 1;
      }
      ::_exit(status);
    }
  }
  // Meanwhile every read finds a whole file (or none yet).
  int reads = 0, torn = 0;
  for (bool running = true; running;) {
    running = false;
    for (const pid_t child : children) running = running || ::waitpid(child, nullptr, WNOHANG) == 0;
    if (const auto text = files::readFile(path)) {
      ++reads;
      try {
        ConfigCoding::decode(*text);
      } catch (const ConfigCoding::DecodingError&) {
        ++torn;
      }
    }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  RuleStore store = makeStore();
  store.load();
  EXPECT_EQ(store.config().rules.size(), 2u * kPerProcess);
  EXPECT_EQ(folderContents(files::parentPath(path)), std::vector<std::string>{"config.json"});
}

TEST_F(RuleStoreTest, AWriterThatHoldsTheLockTooLongFailsTheEditNotTheApp) {
  RuleStore store = makeStore();
  store.load();
  store.add(tap("r1", MK::rightCommand));
  const std::string before = fileText();
  // Another writer stopped while holding the folder's lock.
  auto acquired = platform::AdvisoryLock::acquire(files::parentPath(path));
  ASSERT_TRUE(acquired) << acquired.error().message;
  std::optional<platform::AdvisoryLock> holder(std::move(*acquired));
  platform::ManualClock waited{0};
  RuleStore blocked(path, clock.function(), {2.0, waited.function(), [&](double s) { waited.advance(s); }});
  blocked.load();
  const Error e = errorOf([&] { blocked.add(tap("r2", MK::leftOption)); });
  ASSERT_NE(e.as<Error::WriteFailed>(), nullptr);
  EXPECT_NE(e.as<Error::WriteFailed>()->description.find("another process held it"), std::string::npos);
  EXPECT_DOUBLE_EQ(waited.now(), 2.0);
  EXPECT_EQ(blocked.config().rules.size(), 1u);
  EXPECT_EQ(fileText(), before);
  holder.reset();
  blocked.add(tap("r2", MK::leftOption));
  EXPECT_EQ(ConfigCoding::decode(fileText()).rules.size(), 2u);
}

TEST_F(RuleStoreTest, FifosAtTheFileOrItsTemporaryNameAnswerAtOnce) {
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  ASSERT_TRUE(testing_support::makeFifo(path + ".tmp"));
  RuleStore store = makeStore();
  const auto saved = testing_support::timeToRun([&] {
    store.load();
    store.add(tap("r1", MK::rightCommand));
  });
  ASSERT_TRUE(saved) << "hangs";
  EXPECT_LT(*saved, testing_support::kPromptly);
  EXPECT_EQ(ConfigCoding::decode(fileText()).rules.size(), 1u);

  ASSERT_TRUE(files::removeItem(path));
  ASSERT_TRUE(testing_support::makeFifo(path));
  bool refused = false;
  const auto loaded = testing_support::timeToRun([&] {
    try {
      store.load();
    } catch (const RuleStore::ReadError&) {
      refused = true;
    }
  });
  ASSERT_TRUE(loaded) << "hangs";
  EXPECT_LT(*loaded, testing_support::kPromptly);
  EXPECT_TRUE(refused);
  EXPECT_EQ(errorOf([&] { store.remove("r1"); }), Error(Error::NotLoaded{}));
}

TEST_F(RuleStoreTest, ALinkedRuleFileKeepsItsLink) {
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  const std::string target = dir.file("dotfiles/pommelbox.json");
  ASSERT_TRUE(files::createDirectories(files::parentPath(target)));
  std::filesystem::create_symlink(target, path);
  RuleStore store = makeStore();
  store.load();
  store.add(tap("r1", MK::rightCommand));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ConfigCoding::decode(*files::readFile(target)).rules.size(), 1u);
}

}  // namespace rule_store_tests
