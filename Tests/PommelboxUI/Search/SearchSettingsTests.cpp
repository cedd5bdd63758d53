/*
 * Tests for SearchSettings, which keeps an enabled flag, a search root, an extra ignore list and
 * an include list in a DefaultsDomain under the keys search.enabled, search.root, search.ignore
 * and search.include. Each test works over an ephemeral domain. It either seeds keys directly and
 * reads them back through the getters, or calls the setters and checks both the getters and what
 * was stored. The fixture's counter subscribes to objectWillChange, so a test can count how many
 * setter calls announced a change while it holds the returned token.
 */
#include "PommelboxUI/Search/SearchSettings.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Search/ParallelWalker.h"

namespace pommelbox {
namespace {

using Paths = std::vector<std::string>;

class SearchSettingsTest : public ::testing::Test {
 protected:
  // Builds the plist array of strings that the ignore and include lists are stored as, so a test
  // can both seed the domain and compare against what was written.
  platform::PlistValue list(const Paths& paths) {
    platform::PlistValue::Array a;
    for (const std::string& p : paths) a.emplace_back(p);
    return platform::PlistValue(std::move(a));
  }
  platform::Subscription countChanges(SearchSettings& settings) {
    // Tests keep the returned Subscription in a local token for as long as they want changes
    // counted.
    return settings.objectWillChange().subscribe([this] { ++changes; }, nullptr);
  }

  // gtest builds a new fixture for each test, so each test starts from its own empty domain.
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("search-settings-test");
  int changes = 0;
};

TEST_F(SearchSettingsTest, MissingKeysGiveTheDefaultsAndStoredValuesAreTakenAsTheyAre) {
  {
    SearchSettings settings(defaults);
    EXPECT_FALSE(settings.enabled());
    EXPECT_EQ(settings.root(), "/");
    EXPECT_EQ(settings.extraIgnore(), Paths{});
    EXPECT_EQ(settings.include(), Paths{});
    // Reading the defaults writes nothing back, so the domain still has no keys after
    // construction.
    EXPECT_TRUE(defaults->keys().empty());
  }
  ASSERT_TRUE(defaults->set("search.enabled", true));
  // The trailing space survives: values read from the store are taken as they are, without the
  // cleaning setRoot applies, and the relative ignore entry is kept too.
  ASSERT_TRUE(defaults->set("search.root", "/Users/kim/ "));
  ASSERT_TRUE(defaults->set("search.ignore", list({"/Users/kim/tmp/", "relative"})));
  ASSERT_TRUE(defaults->set("search.include", list({"/Volumes/Work"})));
  SearchSettings settings(defaults);
  EXPECT_TRUE(settings.enabled());
  EXPECT_EQ(settings.root(), "/Users/kim/ ");
  EXPECT_EQ(settings.extraIgnore(), (Paths{"/Users/kim/tmp/", "relative"}));
  EXPECT_EQ(settings.include(), Paths{"/Volumes/Work"});

  // A list with anything but texts in it reads as missing.
  platform::PlistValue::Array mixed{platform::PlistValue("/a"), platform::PlistValue(3)};
  ASSERT_TRUE(defaults->set("search.include", platform::PlistValue(mixed)));
  // A plain string where a list is expected also reads as an empty list.
  ASSERT_TRUE(defaults->set("search.ignore", "/not/a/list"));
  EXPECT_EQ(SearchSettings(defaults).include(), Paths{});
  EXPECT_EQ(SearchSettings(defaults).extraIgnore(), Paths{});
}

TEST_F(SearchSettingsTest, SetRootCleansThePathOrChangesNothing) {
  // root is the value expected in the store; when it is none, the getter must still give the
  // default "/" and the key must stay unset.
  struct Case {
    std::string given;
    std::optional<std::string> root;  // none: nothing changes
  };
  // Worked cases: spaces around a path and two trailing slashes are stripped. Tabs, the no-break
  // space and the ideographic space also count as trimmable. "///" keeps only the root slash.
  // Relative paths, "~", blank text and a path behind a leading line break are refused and change
  // nothing.
  const Case cases[] = {
      {"/Users/kim", "/Users/kim"},
      {"  /Users/kim//  ", "/Users/kim"},
      {"\t/Users/kim/\u00A0\u3000", "/Users/kim"},
      {"///", "/"},
      {"/", "/"},
      {"Users/kim", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"\n/Users/kim", std::nullopt},  // line breaks are not trimmed
      {"~/Documents", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Each case gets a new domain, so a refused path is checked against an unset key and not
    // against an earlier case's root.
    auto d = platform::DefaultsDomain::ephemeral("root");
    SearchSettings settings(d);
    settings.setRoot(c.given);
    EXPECT_EQ(settings.root(), c.root.value_or("/"));
    // The key reads as nullopt when it is missing, so this also shows that a refused path writes
    // nothing.
    EXPECT_EQ(d->string("search.root"), c.root);
  }
}

TEST_F(SearchSettingsTest, IgnoreListAddsNoDuplicateAndNoBuiltInPath) {
  SearchSettings settings(defaults);
  const auto token = countChanges(settings);
  settings.addIgnore("/Users/kim/Caches/");
  // The leading space and the trailing slash are cleaned away before the duplicate check, so this
  // adds nothing.
  settings.addIgnore(" /Users/kim/Caches");  // same path once cleaned
  // A path already on the built-in list from search_defaults::ignore() is refused, and so is the
  // relative "Caches".
  settings.addIgnore(search_defaults::ignore().front());
  settings.addIgnore("Caches");
  EXPECT_EQ(settings.extraIgnore(), Paths{"/Users/kim/Caches"});
  EXPECT_EQ(defaults->object("search.ignore"), list({"/Users/kim/Caches"}));
  // Only the one accepted addition announced a change; the refused additions published nothing.
  EXPECT_EQ(changes, 1);

  settings.removeIgnore("/Users/kim/Caches/");  // no cleaning on removal
  // The trailing-slash form matched no entry, so the list is unchanged.
  EXPECT_EQ(settings.extraIgnore(), Paths{"/Users/kim/Caches"});
  settings.removeIgnore("/Users/kim/Caches");
  EXPECT_EQ(settings.extraIgnore(), Paths{});
  // Emptying the list stores an empty array rather than removing the key.
  EXPECT_EQ(defaults->object("search.ignore"), list({}));

  // Removing what is not there still writes the list.
  ASSERT_TRUE(defaults->remove("search.ignore"));
  settings.removeIgnore("/nowhere");
  EXPECT_EQ(defaults->object("search.ignore"), list({}));
}

// The include list is cleaned and deduplicated like the ignore list. However, it accepts a
// built-in ignore path, and a path may sit on both lists.
TEST_F(SearchSettingsTest, IncludeListIgnoresTheBuiltInListAndMayOverlapTheIgnoreList) {
  SearchSettings settings(defaults);
  settings.addInclude("/Volumes/Work/");
  settings.addInclude("/Volumes/Work");
  settings.addInclude(search_defaults::ignore().front());
  settings.addIgnore("/Volumes/Work");
  // Entries keep the order in which they were added.
  EXPECT_EQ(settings.include(), (Paths{"/Volumes/Work", search_defaults::ignore().front()}));
  EXPECT_EQ(settings.extraIgnore(), Paths{"/Volumes/Work"});
  EXPECT_EQ(defaults->object("search.include"), list(settings.include()));
  settings.removeInclude("/Volumes/Work");
  EXPECT_EQ(settings.include(), Paths{search_defaults::ignore().front()});
  EXPECT_EQ(defaults->object("search.include"), list(settings.include()));
}

TEST_F(SearchSettingsTest, SettersPublishBeforeWriting) {
  SearchSettings settings(defaults);
  std::optional<bool> storedWhenAnnounced;
  std::optional<SearchSettings::Values> copyWhenAnnounced;
  const auto token = settings.objectWillChange().subscribe(
      [&] {
        // At the moment of the announcement the domain still holds the old value, here none, read
        // as false.
        storedWhenAnnounced = defaults->boolOnly("search.enabled").value_or(false);
        // The values copy is taken inside the handler, so it shows whether the copy was updated
        // before publishing.
        copyWhenAnnounced = settings.values();
      },
      nullptr);
  settings.setEnabled(true);
  EXPECT_EQ(storedWhenAnnounced, false);
  // The copy other threads read is up to date by the time anyone hears of it.
  ASSERT_TRUE(copyWhenAnnounced);
  EXPECT_TRUE(copyWhenAnnounced->enabled);
  // Setting through the binding goes through the same cleaning, and the same order of updating the
  // copy, publishing and writing, as setRoot.
  settings.root.binding().set(" /Users/kim/ ");  // a bound field cleans as setRoot does
  EXPECT_EQ(copyWhenAnnounced->root, "/Users/kim");
  EXPECT_EQ(defaults->string("search.root"), "/Users/kim");
  EXPECT_TRUE(settings.enabled());
  EXPECT_EQ(defaults->boolOnly("search.enabled"), true);
  // A fresh instance reads the value that was written after the announcement.
  EXPECT_TRUE(SearchSettings(defaults).enabled());
}

// scopeKey is the root, then a newline before each ignore path, built-in ones first, then "\n|",
// then a newline before each include path. With nothing added it is "/" followed by the built-in
// paths and "\n|".
TEST_F(SearchSettingsTest, ScopeKeyListsRootIgnoreAndIncludeFolders) {
  SearchSettings settings(defaults);
  std::string expected = "/";
  for (const std::string& p : search_defaults::ignore()) expected += "\n" + p;
  expected += "\n|";
  EXPECT_EQ(settings.scopeKey(), expected);

  Paths ignore = search_defaults::ignore();
  ignore.push_back("/x");
  settings.addIgnore("/x");
  // ignore() is the built-in list followed by the extra entries, in order.
  EXPECT_EQ(settings.ignore(), ignore);

  std::string before = settings.scopeKey();
  settings.addInclude("/Volumes/A");
  EXPECT_EQ(settings.scopeKey(), before + "\n/Volumes/A");
  // The separator keeps an ignored folder apart from an included one.
  SearchSettings other(platform::DefaultsDomain::ephemeral("other"));
  other.addIgnore("/x");
  other.addIgnore("/Volumes/A");
  // The two keys differ only by where "\n|" falls. This settings object ends
  // "\n/x\n|\n/Volumes/A", while the other ends "\n/x\n/Volumes/A\n|".
  EXPECT_NE(other.scopeKey(), settings.scopeKey());
  before = settings.scopeKey();
  settings.setRoot("/Users");
  EXPECT_NE(settings.scopeKey(), before);
  settings.setEnabled(true);  // not part of the scope
  // enabled is left out of the key, and a fresh instance over the same domain rebuilds the same
  // key from the stored root and lists.
  EXPECT_EQ(settings.scopeKey(), SearchSettings(defaults).scopeKey());
}

// ephemeral() makes its own ephemeral domain whose name starts with "pommelbox.search.ephemeral.",
// so settings can change without writing to a stored domain.
TEST_F(SearchSettingsTest, EphemeralSettingsTouchNoRealDomain) {
  auto settings = SearchSettings::ephemeral();
  EXPECT_EQ(settings->defaults()->storage(), platform::DefaultsDomain::Storage::ephemeral);
  EXPECT_EQ(settings->defaults()->name().rfind("pommelbox.search.ephemeral.", 0), 0u);
  settings->setEnabled(true);
  EXPECT_TRUE(settings->enabled());
}

}  // namespace
}  // namespace pommelbox
