/*
 * Tests Setting<T>, a value owned by an ObservableObject and backed by one key in a
 * DefaultsDomain. A setting reads its key once, at construction: it decodes and clamps the stored
 * value, does not validate it, falls back to the default on anything unusable, and writes nothing
 * back. set clamps and validates the value, then tells the setting's own subscribers and after
 * them the owner's objectWillChange, and only then writes. If the domain refuses the write, set
 * logs an error, takes the value back and announces again. Bindings and bound view controls go
 * through the same set path.
 */
#include "Platform/Foundation/Setting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

using Strings = std::vector<std::string>;

enum class Shade { light, dark };
// toRaw and shadeFromRaw map Shade to text and back; anything other than the exact lowercase words
// gives nullopt, which the setting treats as unusable and replaces with the default.
std::string toRaw(Shade shade) { return shade == Shade::light ? "light" : "dark"; }
std::optional<Shade> shadeFromRaw(std::string_view raw) {
  if (raw == "light") return Shade::light;
  if (raw == "dark") return Shade::dark;
  return std::nullopt;
}

// A settings object of the usual shape, with one setting of each kind the
// building block codes by itself and one coded by raw text.
class SampleSettings : public ObservableObject {
 public:
  // Each member registers with this owner and reads its key from defaults right here, so a domain
  // must be seeded before a SampleSettings is built over it.
  explicit SampleSettings(const std::shared_ptr<DefaultsDomain>& defaults)
      : on(this, defaults, {.key = "sample.on"}),
        level(this, defaults, {.key = "sample.level", .defaultValue = 7, .clamp = clampedTo(1, 90)}),
        path(this, defaults,
             {.key = "sample.path",
              .defaultValue = "/",
              .validate = [](const std::string& p) -> std::optional<std::string> {
                if (!p.starts_with('/')) return std::nullopt;
                // validate refuses a relative path by returning nullopt and strips one trailing
                // slash: "/a/" becomes "/a", while "/" alone is kept because its size is 1.
                return p.size() > 1 && p.ends_with('/') ? p.substr(0, p.size() - 1) : p;
              }}),
        names(this, defaults, {.key = "sample.names", .defaultValue = {"a", "b"}}),
        shade(this, defaults, rawTextSetting("sample.shade", Shade::light, shadeFromRaw)) {}

  Setting<bool> on;
  Setting<int> level;
  Setting<std::string> path;
  Setting<Strings> names;
  Setting<Shade> shade;
};

// Collects error records for the life of the fixture.
class LogCapture {
 public:
  // The constructor installs a sink that appends each record and keeps the sink setLogSink
  // returns, so the destructor can put that sink back.
  LogCapture() : previous_(setLogSink([this](const LogRecord& r) { records.push_back(r); })) {}
  ~LogCapture() { setLogSink(previous_); }
  std::vector<LogRecord> records;

 private:
  LogSink previous_;
};

class SettingTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test starts from its own empty ephemeral
  // domain.
  std::shared_ptr<DefaultsDomain> defaults = DefaultsDomain::ephemeral("setting-test");
};

TEST_F(SettingTest, ReadsOnceGivingTheDefaultForWhatIsMissingOrUnusableAndRepairsNothing) {
  struct Case {
    const char* key;
    std::optional<PlistValue> stored;  // none: nothing stored
    bool on;
    int level;
    std::string path;
    Strings names;
    Shade shade;
  };
  const Strings defaultNames{"a", "b"};
  // Each case stores at most one key, and every other setting must still read its default. Worked:
  // level 0 clamps to 1; 365 and 1<<40, which is too large for an int, both clamp to 90. The text
  // "30" and 2.5 are not integers and give the default 7. An array holding a number gives the
  // whole default list, and "Dark" with a capital gives light.
  const Case cases[] = {
      {"nothing", std::nullopt, false, 7, "/", defaultNames, Shade::light},
      {"sample.on", true, true, 7, "/", defaultNames, Shade::light},
      {"sample.on", "YES", true, 7, "/", defaultNames, Shade::light},  // the domain's loose Boolean
      {"sample.on", 0, false, 7, "/", defaultNames, Shade::light},
      {"sample.level", 30, false, 30, "/", defaultNames, Shade::light},
      {"sample.level", 0, false, 1, "/", defaultNames, Shade::light},  // clamped, not rewritten
      {"sample.level", 365, false, 90, "/", defaultNames, Shade::light},
      {"sample.level", std::int64_t{1} << 40, false, 90, "/", defaultNames, Shade::light},
      {"sample.level", "30", false, 7, "/", defaultNames, Shade::light},  // only an integer counts
      {"sample.level", 2.5, false, 7, "/", defaultNames, Shade::light},
      {"sample.path", "/Users/kim/ ", false, 7, "/Users/kim/ ", defaultNames, Shade::light},  // not validated
      {"sample.path", 3, false, 7, "3", defaultNames, Shade::light},  // a number reads as its text
      {"sample.names", PlistValue(PlistValue::Array{}), false, 7, "/", Strings{}, Shade::light},
      {"sample.names", PlistValue(PlistValue::Array{"x"}), false, 7, "/", Strings{"x"}, Shade::light},
      {"sample.names", PlistValue(PlistValue::Array{"x", 1}), false, 7, "/", defaultNames, Shade::light},
      {"sample.shade", "dark", false, 7, "/", defaultNames, Shade::dark},
      {"sample.shade", "Dark", false, 7, "/", defaultNames, Shade::light},
      {"sample.shade", 1, false, 7, "/", defaultNames, Shade::light},
  };
  for (const Case& c : cases) {
    // &c - cases is the case's index in the array, which names the failing case in the trace.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    auto domain = DefaultsDomain::ephemeral();
    if (c.stored) {
      ASSERT_TRUE(domain->set(c.key, *c.stored));
    }
    // Comparing the whole dictionary before and after construction shows that reading never writes
    // back a clamped or defaulted value.
    const auto before = domain->dictionaryRepresentation();
    const SampleSettings s(domain);
    EXPECT_EQ(s.on(), c.on);
    EXPECT_EQ(s.level(), c.level);
    EXPECT_EQ(s.path(), c.path);
    EXPECT_EQ(s.names(), c.names);
    EXPECT_EQ(s.shade(), c.shade);
    EXPECT_EQ(domain->dictionaryRepresentation(), before);
    // Read once: a later change of the domain is not picked up.
    ASSERT_TRUE(domain->set("sample.level", 50));
    EXPECT_EQ(s.level(), c.level);
  }
}

TEST_F(SettingTest, SetClampsValidatesAndStoresTheTakenValue) {
  SampleSettings s(defaults);
  struct LevelCase {
    int given;
    int taken;
  };
  // Worked: 0 and -5 clamp to 1 and 500 clamps to 90; set still returns true and stores the
  // clamped value, not the given one.
  for (const LevelCase& c : {LevelCase{0, 1}, LevelCase{30, 30}, LevelCase{-5, 1}, LevelCase{500, 90}}) {
    EXPECT_TRUE(s.level.set(c.given));
    EXPECT_EQ(s.level(), c.taken);
    EXPECT_EQ(defaults->object("sample.level"), PlistValue(c.taken));
  }

  struct PathCase {
    std::string given;
    std::optional<std::string> taken;  // none: refused
  };
  const PathCase paths[] = {{"/Users/kim/", "/Users/kim"}, {"relative", std::nullopt}, {"", std::nullopt}, {"/", "/"}};
  for (const PathCase& c : paths) {
    SCOPED_TRACE(c.given);
    auto domain = DefaultsDomain::ephemeral();
    SampleSettings fresh(domain);
    int changes = 0;
    const auto token = fresh.objectWillChange().subscribe([&] { ++changes; }, nullptr);
    EXPECT_EQ(fresh.path.set(c.given), c.taken.has_value());
    EXPECT_EQ(fresh.path(), c.taken.value_or("/"));
    EXPECT_EQ(domain->string("sample.path"), c.taken);
    // A trailing-slash path is stored without the slash and announced once; "/" equals the default
    // already held, so it is stored but not announced; refused paths change nothing and announce
    // nothing.
    EXPECT_EQ(changes, c.taken && *c.taken != "/" ? 1 : 0);
  }

  EXPECT_TRUE(s.names.set({"x", "y"}));
  EXPECT_TRUE(s.shade.set(Shade::dark));
  EXPECT_TRUE(s.on.set(true));
  EXPECT_EQ(defaults->object("sample.names"), PlistValue(PlistValue::Array{"x", "y"}));
  EXPECT_EQ(defaults->object("sample.shade"), PlistValue("dark"));
  EXPECT_EQ(defaults->object("sample.on"), PlistValue(true));
  // A second object over the same domain reads back what was stored; level is 90 because the last
  // level case stored 500, clamped to 90.
  const SampleSettings reread(defaults);
  EXPECT_EQ(reread.names(), (Strings{"x", "y"}));
  EXPECT_EQ(reread.shade(), Shade::dark);
  EXPECT_TRUE(reread.on());
  EXPECT_EQ(reread.level(), 90);
}

TEST_F(SettingTest, AnnouncesBeforeWritingSubscribersFirstThenTheOwner) {
  SampleSettings s(defaults);
  std::vector<std::string> heard;
  const auto field = s.level.subscribe(
      [&](const int& v) {
        // The callback reads the domain while it runs; the -1 expected below shows nothing was
        // stored yet, so announcing comes before writing.
        heard.push_back("level " + std::to_string(v) + " stored " +
                        std::to_string(defaults->integerOnly("sample.level").value_or(-1)));
      },
      {.queue = nullptr});
  const auto owner =
      s.objectWillChange().subscribe([&] { heard.push_back("owner sees " + std::to_string(s.level())); }, nullptr);
  s.level.set(30);
  EXPECT_EQ(heard, (Strings{"level 30 stored -1", "owner sees 30"}));
  EXPECT_EQ(defaults->integerOnly("sample.level"), 30);

  // An equal value is written again but not announced.
  heard.clear();
  // The key is removed before setting the same value again, so finding 30 stored afterwards proves
  // the repeat was written even though nobody heard of it.
  ASSERT_TRUE(defaults->remove("sample.level"));
  s.level.set(30);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(defaults->integerOnly("sample.level"), 30);
}

TEST_F(SettingTest, RepeatsAreAnnouncedToTheOwnerWhenTheDefinitionAsks) {
  ObservableObject owner;
  Setting<bool> quiet(&owner, defaults, {.key = "quiet", .defaultValue = true});
  // announcesRepeats makes every set announce to the owner, even with an unchanged value; both
  // settings still write their key, although each value equals its default.
  Setting<bool> chatty(&owner, defaults, {.key = "chatty", .defaultValue = true, .announcesRepeats = true});
  int changes = 0;
  const auto token = owner.objectWillChange().subscribe([&] { ++changes; }, nullptr);
  quiet.set(true);
  EXPECT_EQ(changes, 0);
  chatty.set(true);
  chatty.set(true);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(defaults->object("chatty"), PlistValue(true));
  EXPECT_EQ(defaults->object("quiet"), PlistValue(true));
}

TEST_F(SettingTest, AFailedWriteIsLoggedAndKeepsWhatTheFileHolds) {
  testing_support::TempHome home;
  // The value goes through an ordinary suite first, so a file exists whose bytes can be compared
  // after the refused write.
  ASSERT_TRUE(DefaultsDomain::suite("test.settings", platform::paths::preferences())->set("sample.level", 30));
  const std::string fileBefore =
      files::readFile(DefaultsDomain::suite("test.settings", platform::paths::preferences())->filePath()).value_or("");
  // A read-only view of the file refuses every write.
  auto readOnly = DefaultsDomain::foreign("test.settings", platform::paths::preferences());
  SampleSettings s(readOnly);
  ASSERT_EQ(s.level(), 30);

  std::vector<int> heard;
  int ownerChanges = 0;
  const auto field = s.level.subscribe([&](const int& v) { heard.push_back(v); }, {.queue = nullptr});
  const auto owner = s.objectWillChange().subscribe([&] { ++ownerChanges; }, nullptr);
  LogCapture log;
  // Worked: set(45) announces 45, the domain refuses, the setting returns to 30 and announces
  // again, so the field hears 45 then 30 and the owner hears two changes.
  EXPECT_FALSE(s.level.set(45));
  EXPECT_EQ(s.level(), 30);
  EXPECT_EQ(s.level.binding().get(), 30);
  EXPECT_EQ(readOnly->integerOnly("sample.level"), 30);
  EXPECT_EQ(files::readFile(readOnly->filePath()), fileBefore);
  // Observers that heard of the value hear that it was taken back.
  EXPECT_EQ(heard, (std::vector<int>{45, 30}));
  EXPECT_EQ(ownerChanges, 2);
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].level, LogLevel::error);
  EXPECT_NE(log.records[0].message.find("sample.level"), std::string::npos);
  EXPECT_EQ(log.records[0].message.find("45"), std::string::npos);  // the value stays out of the log

  // An equal value that cannot be written changes nothing to take back.
  heard.clear();
  // Setting the value already held still tries the write and logs a second error, but with no
  // change there is nothing to announce or take back.
  EXPECT_FALSE(s.level.set(30));
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(log.records.size(), 2u);
}

TEST_F(SettingTest, AValueWithoutAStoredFormIsRefusedByTheDomainAndTakenBack) {
  // Even in memory a defaults domain holds only what its file could.
  Setting<double> ratio(nullptr, defaults,
                        {.key = "ratio",
                         .defaultValue = 0.5,
                         .decode = [](const PlistValue& v) { return v.numberValue(); },
                         .encode = [](const double& v) { return PlistValue(v); }});
  LogCapture log;
  // NaN has no stored form, so the domain refuses it; set returns false, the setting keeps its
  // default 0.5, and nothing is stored under the key.
  EXPECT_FALSE(ratio.set(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(ratio(), 0.5);
  EXPECT_EQ(defaults->object("ratio"), std::nullopt);
  EXPECT_FALSE(log.records.empty());  // the domain says why, the setting which key
  EXPECT_TRUE(ratio.set(0.25));
  EXPECT_EQ(defaults->number("ratio"), 0.25);
}

TEST_F(SettingTest, ABindingReadsAndWritesThroughTheSetting) {
  auto s = std::make_unique<SampleSettings>(defaults);
  const views::Binding<int> level = s->level.binding();
  EXPECT_EQ(level.get(), 7);
  level.set(500);  // goes through the clamp like any set
  EXPECT_EQ(s->level(), 90);
  EXPECT_EQ(level.get(), 90);
  EXPECT_EQ(defaults->integerOnly("sample.level"), 90);
  s->level.set(12);
  EXPECT_EQ(level.get(), 12);

  const views::Binding<std::string> path = s->path.binding();
  path.set("relative");  // refused
  EXPECT_EQ(path.get(), "/");
  EXPECT_EQ(defaults->object("sample.path"), std::nullopt);

  // A binding that outlives its settings reads the default and writes nothing.
  s.reset();
  // After the settings are destroyed, the binding reads the definition's default 7 rather than the
  // 12 last set, and the set(40) below leaves 12 in the domain.
  EXPECT_EQ(level.get(), 7);
  level.set(40);
  EXPECT_EQ(defaults->integerOnly("sample.level"), 12);
}

TEST_F(SettingTest, AControlBoundToASettingStoresWhatTheUserChooses) {
  SampleSettings s(defaults);
  views::ViewHost host({300, 100}, [&s] { return views::Toggle("On", s.on.binding()); });
  // With the host observing the owner, a set made outside the view shows up on the next find, as
  // the later check after s.on.set(false) expects.
  host.observe(s);
  EXPECT_EQ(host.find(views::By::text("On"))->isOn, false);
  // flip acts as the user does: the toggle's binding calls set, so the choice reaches both the
  // setting and the domain.
  EXPECT_TRUE(host.flip(views::By::text("On")));
  EXPECT_TRUE(s.on());
  EXPECT_EQ(defaults->boolOnly("sample.on"), true);
  s.on.set(false);
  EXPECT_EQ(host.find(views::By::text("On"))->isOn, false);
}

// An optional text is absent from the domain while it is none: setting none
// removes the key, so other readers see no value rather than an empty one.
TEST_F(SettingTest, AnOptionalTextSetToNoneRemovesItsKey) {
  using OptionalText = std::optional<std::string>;
  ASSERT_TRUE(defaults->set("sample.id", "rule-1"));
  Setting<OptionalText> id(nullptr, defaults, {.key = "sample.id"});
  EXPECT_EQ(id(), OptionalText("rule-1"));

  EXPECT_TRUE(id.set(std::nullopt));
  EXPECT_EQ(id(), std::nullopt);
  EXPECT_EQ(defaults->object("sample.id"), std::nullopt);
  EXPECT_EQ(defaults->keys(), std::vector<std::string>{});
  EXPECT_TRUE(id.set(std::nullopt));  // nothing to remove is no failure

  EXPECT_TRUE(id.set("rule-2"));
  EXPECT_EQ(defaults->string("sample.id"), "rule-2");

  // Worked: a string reads as itself and a number as its text "42", while a Boolean or an array
  // decodes to none.
  const std::pair<PlistValue, OptionalText> stored[] = {
      {PlistValue("x"), "x"},
      {PlistValue(42), "42"},
      {PlistValue(true), std::nullopt},
      {PlistValue(PlistValue::Array{PlistValue("x")}), std::nullopt},
  };
  for (const auto& [value, expected] : stored) {
    ASSERT_TRUE(defaults->set("sample.id", value));
    // A fresh Setting is built for each stored value because a setting reads its key only once.
    EXPECT_EQ(Setting<OptionalText>(nullptr, defaults, {.key = "sample.id"})(), expected) << value.toJSON();
  }
}

TEST(SettingEphemeralTest, SettingsOverASeededEphemeralDomainShowTheUsersValuesAndWriteNoFile) {
  testing_support::TempHome home;
  auto user = DefaultsDomain::suite("test.user", platform::paths::preferences());
  ASSERT_TRUE(user->set("sample.level", 30));
  const std::string fileBefore = files::readFile(user->filePath()).value_or("");

  // ephemeral(*user, "preview") seeds a memory domain with the user's values: the preview shows 30
  // and accepts 60 and on, while the user's file and new settings over the user domain still give
  // 30 and off.
  SampleSettings preview(DefaultsDomain::ephemeral(*user, "preview"));
  EXPECT_EQ(preview.level(), 30);
  EXPECT_TRUE(preview.level.set(60));
  EXPECT_TRUE(preview.on.set(true));
  EXPECT_EQ(preview.level(), 60);
  EXPECT_EQ(files::readFile(user->filePath()), fileBefore);
  EXPECT_EQ(SampleSettings(user).level(), 30);
  EXPECT_FALSE(SampleSettings(user).on());
}

}  // namespace
}  // namespace platform
