#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Paths.h"
#include "Support/CapturedLog.h"
#include "Support/ChildProgram.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::DefaultsDomain;
using platform::PlistValue;
namespace files = platform::files;

namespace {

std::vector<std::string> preferenceFiles() {
  std::vector<std::string> names;
  if (!files::isDirectory(platform::paths::preferences())) return names;
  for (const auto& entry : std::filesystem::directory_iterator(platform::paths::preferences())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Counts the opens of the file at a path, whichever file has its name, as
// the kernel reports them for the folder: by this process or any other.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path)
      : name_(files::lastComponent(path)), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, files::parentPath(path).c_str(), IN_OPEN), 0);
  }
  ~OpenCounter() { ::close(fd_); }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // Opens so far (the kernel queues the event before open(2) returns). Two
  // opens in a row with nothing read in between are told as one.
  int count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) ++opens_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens_;
  }

 private:
  std::string name_;
  int fd_;
  int opens_ = 0;
};

// Runs `body` in a forked child and returns its exit status (0 = success).
template <class Body>
int inChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

TEST(DefaultsTests, ReadsKeepKindsDistinct) {
  struct Case {
    const char* name;
    PlistValue value;
    std::optional<bool> boolOnly;
    std::optional<std::int64_t> integerOnly;
    std::optional<double> number;
    std::optional<std::string> string;
    std::optional<std::string> asText;
    bool boolean;
    std::int64_t integer;
    double real;
  };
  const Case cases[] = {
      {"true", PlistValue(true), true, {}, {}, {}, {}, true, 1, 1},
      {"false", PlistValue(false), false, {}, {}, {}, {}, false, 0, 0},
      {"zero", PlistValue(0), {}, 0, 0.0, {}, "0", false, 0, 0},
      {"seven", PlistValue(7), {}, 7, 7.0, {}, "7", true, 7, 7},
      {"negative", PlistValue(std::int64_t{-3}), {}, -3, -3.0, {}, "-3", true, -3, -3},
      {"real", PlistValue(2.5), {}, {}, 2.5, {}, "2.5", true, 2, 2.5},
      {"whole real", PlistValue(3.0), {}, {}, 3.0, {}, "3", true, 3, 3},
      {"negative real", PlistValue(-1.75), {}, {}, -1.75, {}, "-1.75", true, -1, -1.75},
      {"huge real",
       PlistValue(1e300),
       {},
       {},
       1e300,
       {},
       "1e+300",
       true,
       std::numeric_limits<std::int64_t>::max(),
       1e300},
      {"YES", PlistValue("YES"), {}, {}, {}, "YES", "YES", true, 0, 0},
      {"true text", PlistValue("True"), {}, {}, {}, "True", "True", true, 0, 0},
      {"one text", PlistValue("1"), {}, {}, {}, "1", "1", true, 1, 1},
      {"number text", PlistValue(" 42 "), {}, {}, {}, " 42 ", " 42 ", true, 42, 42},
      {"real text", PlistValue("3.7"), {}, {}, {}, "3.7", "3.7", true, 3, 3.7},
      {"no text", PlistValue("NO"), {}, {}, {}, "NO", "NO", false, 0, 0},
      {"word", PlistValue("english"), {}, {}, {}, "english", "english", false, 0, 0},
      {"empty text", PlistValue(""), {}, {}, {}, "", "", false, 0, 0},
      {"data", PlistValue(PlistValue::Data{1, 2}), {}, {}, {}, {}, {}, false, 0, 0},
      {"array", PlistValue(PlistValue::Array{1}), {}, {}, {}, {}, {}, false, 0, 0},
      {"dictionary", PlistValue(PlistValue::Dictionary{{"a", 1}}), {}, {}, {}, {}, {}, false, 0, 0},
      {"date", PlistValue(platform::PlistDate{1781000000.125}), {}, {}, {}, {}, {}, false, 0, 0},
  };
  testing_support::TempHome home;
  for (const bool persisted : {false, true}) {
    auto d =
        persisted ? DefaultsDomain::suite("test.kinds", platform::paths::preferences()) : DefaultsDomain::ephemeral();
    ASSERT_TRUE(d);
    for (const Case& c : cases) ASSERT_TRUE(d->set(c.name, c.value)) << c.name;
    // A fresh view of the file reads back what a new process would.
    auto reader = persisted ? DefaultsDomain::foreign("test.kinds", platform::paths::preferences()) : d;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (persisted ? " (from the file)" : ""));
      EXPECT_EQ(reader->object(c.name), c.value);
      EXPECT_EQ(reader->boolOnly(c.name), c.boolOnly);
      EXPECT_EQ(reader->integerOnly(c.name), c.integerOnly);
      EXPECT_EQ(reader->number(c.name), c.number);
      EXPECT_EQ(reader->string(c.name), c.string);
      EXPECT_EQ(reader->stringOrNumberAsText(c.name), c.asText);
      EXPECT_EQ(reader->boolean(c.name), c.boolean);
      EXPECT_EQ(reader->integer(c.name), c.integer);
      EXPECT_DOUBLE_EQ(reader->real(c.name), c.real);
    }
    EXPECT_EQ(reader->object("absent"), std::nullopt);
    EXPECT_EQ(reader->boolOnly("absent"), std::nullopt);
    EXPECT_FALSE(reader->boolean("absent"));
    EXPECT_EQ(reader->integer("absent"), 0);
    EXPECT_EQ(reader->real("absent"), 0.0);
  }
}

TEST(DefaultsTests, RegisteredDefaultsLieBelowStoredValuesAndAreNeverWritten) {
  testing_support::TempHome home;
  auto d = DefaultsDomain::suite("test.registered", platform::paths::preferences());
  d->registerDefaults({{"engineEnabled", true}, {"count", 5}});
  d->registerDefaults({{"count", 6}});
  EXPECT_EQ(d->boolOnly("engineEnabled"), true);
  EXPECT_EQ(d->integerOnly("count"), 6);
  EXPECT_TRUE(d->keys().empty());

  ASSERT_TRUE(d->set("engineEnabled", false));
  EXPECT_EQ(d->boolOnly("engineEnabled"), false);
  EXPECT_EQ(d->keys(), std::vector<std::string>{"engineEnabled"});
  EXPECT_EQ(d->dictionaryRepresentation(), (PlistValue::Dictionary{{"count", 6}, {"engineEnabled", false}}));

  const auto onDisk = PlistValue::fromJSON(*files::readFile(d->filePath()));
  EXPECT_EQ(onDisk, PlistValue(PlistValue::Dictionary{{"engineEnabled", false}}));

  ASSERT_TRUE(d->remove("engineEnabled"));
  EXPECT_EQ(d->boolOnly("engineEnabled"), true);
  EXPECT_TRUE(d->keys().empty());
  EXPECT_TRUE(d->remove("never-set"));
}

TEST(DefaultsTests, FileIsPrivateJsonAndSharedWithinTheProcess) {
  testing_support::TempHome home;
  auto a = DefaultsDomain::suite("net.pommelfield.pommelbox.inputmethod.Korean", platform::paths::preferences());
  auto b = DefaultsDomain::suite("net.pommelfield.pommelbox.inputmethod.Korean", platform::paths::preferences());
  EXPECT_EQ(a, b);
  ASSERT_TRUE(a->set("imeLanguage", "english"));
  EXPECT_EQ(a->filePath(), home.path() + "/Library/Preferences/net.pommelfield.pommelbox.inputmethod.Korean.json");
  EXPECT_EQ(files::permissions(a->filePath()), 0600u);
  EXPECT_EQ(files::permissions(platform::paths::preferences()), 0700u);
  EXPECT_EQ(PlistValue::fromJSON(*files::readFile(a->filePath())),
            PlistValue(PlistValue::Dictionary{{"imeLanguage", "english"}}));
  EXPECT_EQ(preferenceFiles(), std::vector<std::string>{"net.pommelfield.pommelbox.inputmethod.Korean.json"});

  // Released and opened again: the values come back from the file.
  const std::string path = a->filePath();
  a.reset();
  b.reset();
  auto again = DefaultsDomain::suite("net.pommelfield.pommelbox.inputmethod.Korean", platform::paths::preferences());
  EXPECT_EQ(again->string("imeLanguage"), "english");
}

TEST(DefaultsTests, EphemeralDomainsNeverTouchAnyFile) {
  testing_support::TempHome home;
  ASSERT_TRUE(DefaultsDomain::suite("test.real", platform::paths::preferences())->set("key", "stored"));
  const auto before = preferenceFiles();

  auto a = DefaultsDomain::ephemeral("test.real");
  auto b = DefaultsDomain::ephemeral("test.real");
  EXPECT_NE(a, b);
  EXPECT_EQ(a->object("key"), std::nullopt);
  EXPECT_TRUE(a->filePath().empty());
  ASSERT_TRUE(a->set("key", "memory"));
  EXPECT_EQ(a->string("key"), "memory");
  EXPECT_EQ(b->object("key"), std::nullopt);
  EXPECT_EQ(DefaultsDomain::suite("test.real", platform::paths::preferences())->string("key"), "stored");
  EXPECT_EQ(preferenceFiles(), before);
}

TEST(DefaultsTests, ASeededEphemeralDomainCopiesItsSeedOnceAndWritesNoFile) {
  testing_support::TempHome home;
  auto user = DefaultsDomain::suite("test.user", platform::paths::preferences());
  ASSERT_TRUE(user->set("stored", 1));
  ASSERT_TRUE(user->set("shadowed", "stored"));
  user->registerDefaults({{"registered", PlistValue(true)}, {"shadowed", PlistValue("registered")}});
  const std::string fileBefore = files::readFile(user->filePath()).value_or("");
  const auto before = preferenceFiles();

  auto preview = DefaultsDomain::ephemeral(*user, "test.preview");
  EXPECT_EQ(preview->storage(), DefaultsDomain::Storage::ephemeral);
  EXPECT_EQ(preview->name(), "test.preview");
  EXPECT_TRUE(preview->filePath().empty());
  EXPECT_EQ(preview->keys(), (std::vector<std::string>{"shadowed", "stored"}));  // registered ones stay registered
  EXPECT_EQ(preview->dictionaryRepresentation(), user->dictionaryRepresentation());

  // From now on the two go their own ways, in both directions.
  ASSERT_TRUE(preview->set("stored", 2));
  ASSERT_TRUE(preview->remove("shadowed"));
  ASSERT_TRUE(preview->set("new", "preview"));
  preview->registerDefaults({{"registered", PlistValue(false)}});
  ASSERT_TRUE(user->set("later", 3));
  EXPECT_EQ(user->integerOnly("stored"), 1);
  EXPECT_EQ(user->string("shadowed"), "stored");
  EXPECT_EQ(user->boolOnly("registered"), true);
  EXPECT_EQ(user->object("new"), std::nullopt);
  EXPECT_EQ(preview->string("shadowed"), "registered");
  EXPECT_EQ(preview->boolOnly("registered"), false);
  EXPECT_EQ(preview->object("later"), std::nullopt);

  ASSERT_TRUE(user->remove("later"));
  EXPECT_EQ(files::readFile(user->filePath()), fileBefore);
  EXPECT_EQ(preferenceFiles(), before);

  // A read-only view seeds just as well, and the copy may be written.
  auto fromForeign = DefaultsDomain::ephemeral(*DefaultsDomain::foreign("test.user", platform::paths::preferences()));
  EXPECT_EQ(fromForeign->integerOnly("stored"), 1);
  EXPECT_TRUE(fromForeign->set("stored", 5));
  EXPECT_EQ(user->integerOnly("stored"), 1);
  EXPECT_EQ(preferenceFiles(), before);
}

TEST(DefaultsTests, ForeignDomainsReadAnotherDomainAndRefuseWrites) {
  testing_support::TempHome home;
  ASSERT_TRUE(files::createDirectories(platform::paths::preferences()));
  const std::string path = platform::paths::preferences() + "/com.apple.symbolichotkeys.json";
  const std::string content = R"({"AppleSymbolicHotKeys":{"60":{"enabled":true}}})";
  ASSERT_TRUE(files::writeAtomically(path, content, 0644));

  auto hotkeys = DefaultsDomain::foreign("com.apple.symbolichotkeys", platform::paths::preferences());
  ASSERT_TRUE(hotkeys);
  EXPECT_EQ(hotkeys->storage(), DefaultsDomain::Storage::foreign);
  const auto table = hotkeys->object("AppleSymbolicHotKeys");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->member("60")->member("enabled")->boolValue(), true);

  EXPECT_FALSE(hotkeys->set("AppleSymbolicHotKeys", 1));
  EXPECT_FALSE(hotkeys->remove("AppleSymbolicHotKeys"));
  EXPECT_EQ(files::readFile(path), content);
  EXPECT_EQ(files::permissions(path), 0644u);

  // A missing domain reads as empty.
  auto missing = DefaultsDomain::foreign("com.apple.screencapture", platform::paths::preferences());
  EXPECT_EQ(missing->string("location"), std::nullopt);
  EXPECT_TRUE(missing->keys().empty());
}

TEST(DefaultsTests, NamesThatCouldLeaveThePreferencesFolderAreRefused) {
  testing_support::TempHome home;
  const std::string names[] = {"",
                               ".",
                               "..",
                               "../escape",
                               "a/b",
                               "/etc/passwd",
                               "a..b",
                               ".hidden",
                               std::string("nul\0name", 8),
                               std::string(251, 'x')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DefaultsDomain::isValidName(name));
    EXPECT_EQ(DefaultsDomain::suite(name, platform::paths::preferences()), nullptr);
    EXPECT_EQ(DefaultsDomain::foreign(name, platform::paths::preferences()), nullptr);
  }
  for (const char* name : {"net.pommelfield.pommelbox", "com.apple.symbolichotkeys", "a", "with space"}) {
    EXPECT_TRUE(DefaultsDomain::isValidName(name)) << name;
  }
  EXPECT_FALSE(files::exists(home.path() + "/Library/escape.json"));
}

TEST(DefaultsTests, NonFiniteRealsAreRefusedBecauseJsonCannotHoldThem) {
  testing_support::TempHome home;
  auto d = DefaultsDomain::suite("test.finite", platform::paths::preferences());
  ASSERT_TRUE(d->set("ok", 1.5));
  EXPECT_FALSE(d->set("nan", std::nan("")));
  EXPECT_FALSE(d->set("nested", PlistValue::Array{PlistValue(std::numeric_limits<double>::infinity())}));
  EXPECT_EQ(d->keys(), std::vector<std::string>{"ok"});
  EXPECT_EQ(DefaultsDomain::foreign("test.finite", platform::paths::preferences())->number("ok"), 1.5);
}

// A date is its own kind in the file: a number or a text that looks like a
// date stays what it is, and a "$date" that is no date stays a dictionary
// rather than spoiling the whole domain.
TEST(DefaultsTests, DatesKeepTheirOwnKindInTheFile) {
  testing_support::TempHome home;
  const std::string file = files::join(platform::paths::preferences(), "test.dates.json");
  ASSERT_TRUE(files::createDirectories(platform::paths::preferences()));
  ASSERT_TRUE(files::writeAtomically(file, R"({
    "date": {"$date": "2026-06-09T10:13:20.250Z"},
    "offset": {"$date": "2026-06-09T19:13:20+09:00"},
    "number": 1781000000,
    "text": "2026-06-09T10:13:20Z",
    "notADate": {"$date": "yesterday"},
    "twoKeys": {"$date": "2026-06-09T10:13:20Z", "more": 1}
  })",
                                     0600));
  const auto d = DefaultsDomain::foreign("test.dates", platform::paths::preferences());
  EXPECT_EQ(d->object("date")->dateValue(), platform::PlistDate{1781000000.25});
  EXPECT_EQ(d->object("offset")->dateValue(), platform::PlistDate{1781000000});
  for (const char* key : {"number", "text", "notADate", "twoKeys"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(d->object(key));
    EXPECT_EQ(d->object(key)->dateValue(), std::nullopt);
  }
  EXPECT_EQ(*d->object("notADate")->member("$date")->text(), "yesterday");

  const auto w = DefaultsDomain::suite("test.dates.written", platform::paths::preferences());
  ASSERT_TRUE(w->set("when", platform::PlistDate{1781000000.5}));
  EXPECT_NE(files::readFile(w->filePath())->find(R"("$date": "2026-06-09T10:13:20.500Z")"), std::string::npos);
  // Moments with no text that reads back are refused like non-finite reals.
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1e15, 1e15})
    EXPECT_FALSE(w->set("bad", platform::PlistDate{bad})) << bad;
  EXPECT_EQ(w->keys(), std::vector<std::string>{"when"});
}

// Whatever a domain's file holds, reading it costs little: a file too large
// is refused unread, one nested too deep, not JSON, or not a dictionary of
// property-list values is refused once read. The file is set aside as it
// was, at once and beside itself, the registered defaults show, and it is
// told once. A read-only view of the domain moves nothing.
TEST(DefaultsTests, TheReaderTakesWhatIsWithinItsLimitsAndSetsTheRestAsideAtOnce) {
  constexpr std::size_t limit = DefaultsDomain::maximumFileSize;
  // A dictionary of exactly `size` bytes.
  const auto sized = [](std::size_t size) {
    const std::string head = R"({"k":")", tail = R"("})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  // The file's dictionary with arrays inside it, `levels` in all.
  const auto nested = [](std::size_t levels) {
    return R"({"k":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  struct Case {
    const char* name;
    std::string content;
    bool reads;
    bool opened;  // refused unread when not
  };
  const Case cases[] = {
      {"at the size limit", sized(limit), true, true},
      {"one byte over", sized(limit + 1), false, false},
      {"ten megabytes of brackets", std::string(10 * limit, '['), false, false},
      {"nested as deep as the reader reads", nested(platform::json::maximumDepth), true, true},
      {"one level deeper", nested(platform::json::maximumDepth + 1), false, true},
      {"truncated", R"({"k": [1, 2)", false, true},
      {"not JSON", "{not json", false, true},
      {"empty", "", false, true},
      {"binary", std::string("\x00\xff", 2), false, true},
      {"data that is no base64", R"({"k": {"$data": "!!"}})", false, true},
      {"a null", R"({"k": null})", false, true},
      {"an array", "[1, 2]", false, true},
      {"a text", R"("k")", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempHome home;
    testing_support::CapturedLog log("Defaults");
    const std::string folder = platform::paths::preferences();
    const std::string path = folder + "/test.limits.json";
    ASSERT_TRUE(files::createDirectories(folder));
    ASSERT_TRUE(files::writeAtomically(path, c.content, 0600));
    OpenCounter opens(path);

    const auto view = DefaultsDomain::foreign("test.limits", platform::paths::preferences());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->object("k").has_value(), c.reads);
    EXPECT_EQ(opens.count(), c.opened ? 1 : 0);
    EXPECT_EQ(preferenceFiles(), std::vector<std::string>{"test.limits.json"});
    EXPECT_EQ(log.count("test.limits"), c.reads ? 0u : 1u) << log.text();

    const auto domain = DefaultsDomain::suite("test.limits", platform::paths::preferences());
    domain->registerDefaults({{"fallback", 1}});
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(domain->object("k").has_value(), c.reads);
      EXPECT_EQ(domain->integerOnly("fallback"), 1);
    }
    // Read once; a file to set aside once more, under the lock, to be sure
    // that it is still the one examined.
    EXPECT_EQ(opens.count(), c.opened ? (c.reads ? 2 : 3) : 0);
    if (c.reads) {
      EXPECT_EQ(preferenceFiles(), std::vector<std::string>{"test.limits.json"});
      EXPECT_EQ(log.count("test.limits"), 0u) << log.text();
      continue;
    }
    const std::vector<std::string> names = preferenceFiles();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("test.limits.json.bak-")) << names[0];
    EXPECT_TRUE(files::readFile(folder + "/" + names[0]) == c.content) << "kept byte for byte";
    EXPECT_EQ(log.count("test.limits"), 2u) << log.text();
    EXPECT_EQ(log.count("moved it aside to " + folder + "/" + names[0]), 1u) << log.text();

    // The domain goes on from its defaults, and a write starts a new file.
    ASSERT_TRUE(domain->set("fresh", 2));
    EXPECT_EQ(preferenceFiles(), (std::vector<std::string>{"test.limits.json", names[0]}));
    EXPECT_TRUE(files::readFile(folder + "/" + names[0]) == c.content);
    EXPECT_EQ(DefaultsDomain::foreign("test.limits", platform::paths::preferences())->integerOnly("fresh"), 2);
    EXPECT_EQ(log.count("test.limits"), 2u) << log.text();
  }
}

TEST(DefaultsTests, EveryDamagedFileIsKeptEvenWithinOneSecond) {
  testing_support::TempHome home;
  auto d = DefaultsDomain::suite("test.damaged", platform::paths::preferences());
  ASSERT_TRUE(files::createDirectories(platform::paths::preferences()));
  for (const std::string content : {"first damage", "second damage", "third damage"}) {
    ASSERT_TRUE(files::writeAtomically(d->filePath(), content, 0600));
    ASSERT_TRUE(d->set("k", content));
  }
  std::vector<std::string> kept;
  for (const std::string& name : preferenceFiles()) {
    if (name != "test.damaged.json") kept.push_back(*files::readFile(platform::paths::preferences() + "/" + name));
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
  EXPECT_EQ(d->string("k"), "third damage");
}

TEST(DefaultsTests, AReaderSeesChangesMadeThroughAnotherView) {
  testing_support::TempHome home;
  auto writer = DefaultsDomain::suite("test.views", platform::paths::preferences());
  auto reader = DefaultsDomain::foreign("test.views", platform::paths::preferences());
  EXPECT_EQ(reader->object("k"), std::nullopt);
  // Same size, written back to back: the inode and times still tell them apart.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(writer->set("k", i % 10));
    EXPECT_EQ(reader->integerOnly("k"), i % 10);
  }
  ASSERT_TRUE(writer->remove("k"));
  EXPECT_EQ(reader->object("k"), std::nullopt);
  // The file vanishing empties the domain.
  ASSERT_TRUE(writer->set("k", 1));
  ASSERT_TRUE(files::removeItem(writer->filePath()));
  EXPECT_EQ(reader->object("k"), std::nullopt);
  EXPECT_EQ(writer->object("k"), std::nullopt);
}

// Every access within two seconds of a change used to read the whole file
// again to compare its bytes: some twenty reads at each launch. An
// unchanged file is read once, a domain's own writes not at all, and what
// another writer did shows at the next access, with one read.
TEST(DefaultsTests, AFileIsReadOnceAndAgainOnlyWhenAnotherWriterChangedIt) {
  testing_support::TempHome home;
  auto domain = DefaultsDomain::suite("test.once", platform::paths::preferences());
  ASSERT_TRUE(domain->set("k", 1));
  const std::string path = domain->filePath();
  OpenCounter opens(path);
  for (int i = 2; i <= 4; ++i) {
    ASSERT_TRUE(domain->set("k", i));
    for (int j = 0; j < 10; ++j) EXPECT_EQ(domain->integerOnly("k"), i);
  }
  EXPECT_EQ(opens.count(), 0);

  // Another process replaces the file with one of the same size, at once.
  const std::string five = PlistValue(PlistValue::Dictionary{{"k", 5}}).toJSON(true);
  EXPECT_EQ(inChild([&] { return files::writeAtomically(path, five, 0600).has_value(); }), 0);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(domain->integerOnly("k"), 5);
  EXPECT_EQ(opens.count(), 1);

  // A program that writes the file in place, keeping its inode.
  const std::string six = PlistValue(PlistValue::Dictionary{{"k", 6}}).toJSON(true);
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, six.data(), six.size()), static_cast<ssize_t>(six.size()));
    ::close(fd);
  }
  EXPECT_EQ(opens.count(), 2) << "the writer's open";
  for (int j = 0; j < 10; ++j) EXPECT_EQ(domain->integerOnly("k"), 6);
  EXPECT_EQ(opens.count(), 3);

  // A second view in this process reads once, and sees the first's writes.
  const auto view = DefaultsDomain::foreign("test.once", platform::paths::preferences());
  for (int i = 7; i <= 9; ++i) {
    ASSERT_TRUE(domain->set("k", i));
    for (int j = 0; j < 10; ++j) EXPECT_EQ(view->integerOnly("k"), i);
  }
  EXPECT_EQ(opens.count(), 6);
}

TEST(DefaultsTests, DefaultsWrittenByOneProcessAreReadByAnother) {
  testing_support::TempHome home;
  auto parent = DefaultsDomain::suite("test.processes", platform::paths::preferences());
  ASSERT_TRUE(parent->set("fromParent", "hello"));

  EXPECT_EQ(inChild([] {
              auto child = DefaultsDomain::suite("test.processes", platform::paths::preferences());
              return child->string("fromParent") == "hello" && child->set("fromChild", 42) &&
                     child->set("blob", PlistValue::Data{0, 255});
            }),
            0);
  EXPECT_EQ(parent->integerOnly("fromChild"), 42);
  EXPECT_EQ(parent->object("blob"), PlistValue(PlistValue::Data{0, 255}));
  EXPECT_EQ(parent->string("fromParent"), "hello");
}

TEST(DefaultsTests, ConcurrentWritersInTwoProcessesLoseNoKey) {
  testing_support::TempHome home;
  constexpr int kKeys = 60;
  auto parent = DefaultsDomain::suite("test.race", platform::paths::preferences());
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto child = DefaultsDomain::suite("test.race", platform::paths::preferences());
    bool ok = true;
    for (int i = 0; i < kKeys; ++i) ok = child->set("child" + std::to_string(i), i) && ok;
    ::_exit(ok ? 0 : 1);
  }
  for (int i = 0; i < kKeys; ++i) EXPECT_TRUE(parent->set("parent" + std::to_string(i), i));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const auto keys = DefaultsDomain::foreign("test.race", platform::paths::preferences())->keys();
  EXPECT_EQ(keys.size(), 2u * kKeys);
  EXPECT_EQ(parent->integerOnly("child" + std::to_string(kKeys - 1)), kKeys - 1);
}

// Writers of one domain used to starve one another: the one that had just
// let go of the lock took it back before the others looked again, and with
// a disk slowed by another program's syncs some set() calls gave up after
// 2 s, their keys never stored.
TEST(DefaultsTests, FourProcessesWritingOneDomainBesideABusyDiskAreEachServedInTurn) {
  testing_support::TempHome home;
  constexpr int kWriters = 4;
  constexpr int kKeys = 25;
  // Another program writes and syncs a large file on the same disk.
  std::atomic<bool> writing{true};
  std::thread disk([&] {
    const std::string chunk(8 << 20, 'x');
    while (writing) {
      const int fd = ::open((home.path() + "/large").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) return;
      for (std::size_t done = 0; done < chunk.size();) {
        const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::fsync(fd);
      ::close(fd);
    }
  });

  std::vector<std::unique_ptr<testing_support::ChildProgram>> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(std::make_unique<testing_support::ChildProgram>(
        POMMELBOX_TEST_DEFAULTS_WRITER,
        std::vector<std::string>{"test.turns", "writer" + std::to_string(w), std::to_string(kKeys)},
        std::vector<std::string>{"HOME=" + home.path()}, testing_support::ChildProgram::Errors::withOutput));
  }
  for (std::size_t w = 0; w < writers.size(); ++w) {
    EXPECT_EQ(writers[w]->waitForExit(), 0) << "writer " << w << " was refused:\n"
                                            << testing::PrintToString(writers[w]->lines());
  }
  writing = false;
  disk.join();

  const auto domain = DefaultsDomain::foreign("test.turns", platform::paths::preferences());
  EXPECT_EQ(domain->keys().size(), static_cast<std::size_t>(kWriters * kKeys));
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "writer" + std::to_string(w) + "-" + std::to_string(i);
      EXPECT_EQ(domain->integerOnly(key), i) << key;
    }
  }
}

TEST(DefaultsTests, ThreadsShareADomainSafely) {
  testing_support::TempHome home;
  auto d = DefaultsDomain::suite("test.threads", platform::paths::preferences());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      auto mine = DefaultsDomain::suite("test.threads", platform::paths::preferences());
      for (int i = 0; i < 25; ++i) {
        EXPECT_TRUE(mine->set("t" + std::to_string(t), i));
        (void)mine->integer("t" + std::to_string((t + 1) % 4));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(d->integerOnly("t" + std::to_string(t)), 24);
}

// Nested deeper than a reader reads, a value would leave the next process
// an empty domain (and a damaged file to set aside). The writer refuses it.
TEST(DefaultsTests, TheWriterRefusesWhatTheReaderCannotRead) {
  testing_support::TempHome home;
  ASSERT_TRUE(files::createDirectories(platform::paths::preferences()));
  const auto nested = [](int levels) {
    PlistValue value = PlistValue::Array{};
    for (int i = 1; i < levels; ++i) value = PlistValue::Array{std::move(value)};
    return value;
  };
  auto writer = DefaultsDomain::suite("test.deep", platform::paths::preferences());
  for (const int levels : {1, 511, 512, 513, 600}) {
    SCOPED_TRACE(levels);
    // What a reader makes of a file holding such a value.
    const std::string probe = platform::paths::preferences() + "/test.probe.json";
    ASSERT_TRUE(files::writeAtomically(probe, PlistValue(PlistValue::Dictionary{{"k", nested(levels)}}).toJSON()));
    const bool readable =
        DefaultsDomain::foreign("test.probe", platform::paths::preferences())->object("k").has_value();
    EXPECT_EQ(writer->set("k", nested(levels)), readable);
    if (readable) {
      EXPECT_EQ(DefaultsDomain::foreign("test.deep", platform::paths::preferences())->object("k"), nested(levels));
    }
  }
  // The refused value left memory and file as they were.
  EXPECT_EQ(writer->object("k"), nested(511));
  EXPECT_EQ(DefaultsDomain::foreign("test.deep", platform::paths::preferences())->object("k"), nested(511));

  // Nor does it write a file too large to be read.
  const std::string before = *files::readFile(writer->filePath());
  EXPECT_FALSE(writer->set("big", std::string(DefaultsDomain::maximumFileSize, 'x')));
  EXPECT_EQ(files::readFile(writer->filePath()), before);
  EXPECT_EQ(writer->object("big"), std::nullopt);
  EXPECT_TRUE(writer->set("big", std::string(DefaultsDomain::maximumFileSize - before.size() - 20, 'x')));
  EXPECT_TRUE(DefaultsDomain::foreign("test.deep", platform::paths::preferences())->object("big"));
}

// A read that fails says nothing of the content: the file is neither set
// aside nor replaced, and the write is refused.
TEST(DefaultsTests, AFileThatCannotBeReadIsNeverReplaced) {
  testing_support::TempHome home;
  {
    auto first = DefaultsDomain::suite("test.unreadable", platform::paths::preferences());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(first->set("k" + std::to_string(i), i));
  }
  const std::string path = platform::paths::preferences() + "/test.unreadable.json";
  const auto before = files::readFile(path);
  {
    auto domain = DefaultsDomain::suite("test.unreadable", platform::paths::preferences());
    testing_support::NoFreeDescriptors exhausted;
    exhausted.freeOne();  // the folder's lock gets it; the read finds none
    EXPECT_FALSE(domain->set("k5", 5));
  }
  EXPECT_EQ(preferenceFiles(), std::vector<std::string>{"test.unreadable.json"});
  EXPECT_EQ(files::readFile(path), before);
  EXPECT_EQ(DefaultsDomain::suite("test.unreadable", platform::paths::preferences())->keys().size(), 5u);

  // A FIFO in the file's place answers at once and stays.
  ASSERT_TRUE(files::removeItem(path));
  ASSERT_TRUE(testing_support::makeFifo(path));
  bool written = true;
  std::optional<PlistValue> read;
  const auto took = testing_support::timeToRun([&] {
    auto domain = DefaultsDomain::suite("test.unreadable", platform::paths::preferences());
    read = domain->object("k0");
    written = domain->set("k0", 1);
  });
  ASSERT_TRUE(took) << "hangs";
  EXPECT_LT(*took, testing_support::kPromptly);
  EXPECT_EQ(read, std::nullopt);
  EXPECT_FALSE(written);
  EXPECT_EQ(preferenceFiles(), std::vector<std::string>{"test.unreadable.json"});
  EXPECT_FALSE(files::isRegularFile(path));
}

// A writer stopped while it holds the preferences folder's lock used to
// hang every other writer for good. The wait ends after 2 s (real seconds:
// the domain takes no clock), with the value unchanged.
TEST(DefaultsTests, AStoppedLockHolderFailsTheWriteAfterTwoSeconds) {
  testing_support::TempHome home;
  testing_support::CapturedLog log("Defaults");
  auto domain = DefaultsDomain::suite("test.stopped", platform::paths::preferences());
  ASSERT_TRUE(domain->set("k", 1));
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(platform::paths::preferences().c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) ::_exit(1);
    if (::flock(fd, LOCK_EX) != 0) ::_exit(2);
    ::raise(SIGSTOP);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the holder ended with status " << status;

  bool written = true;
  const auto took = testing_support::timeToRun([&] { written = domain->set("k", 2); });
  ::kill(holder, SIGKILL);
  ::waitpid(holder, &status, 0);
  ASSERT_TRUE(took) << "hangs";
  EXPECT_GE(*took, std::chrono::milliseconds(1900)) << log.text();
  EXPECT_FALSE(written);
  EXPECT_EQ(domain->integerOnly("k"), 1);
  EXPECT_EQ(DefaultsDomain::foreign("test.stopped", platform::paths::preferences())->integerOnly("k"), 1);
  EXPECT_TRUE(domain->set("k", 3));  // the lock went with the holder
}
