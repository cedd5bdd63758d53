/*
 * The catalogue's listing, selection and enabling are checked over the shared Sources fixture,
 * whose registry is driven through controlOf. One further test installs the entries that
 * registryEntry builds from InputSourceInfo values and expects listing to hand back the same
 * values.
 */
#include "InputSourcesFixture.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"

namespace pommelbox::testing {
namespace {

TEST_F(Sources, ListingKeepsTheSystemOrderAndFallsBackForMissingProperties) {
  // Only the id is well formed; the name, language list and select-capable values fall back to
  // defaults.
  controlOf(*registry).install({{InputSourceRegistry::propertyID, "bare"},
                                {InputSourceRegistry::propertyLocalizedName, 7},
                                {InputSourceRegistry::propertyLanguages, PlistValue::Array{"en", 3}},
                                {InputSourceRegistry::propertySelectCapable, "yes"},
                                {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}},
                               true);
  // An entry with no id is skipped.
  controlOf(*registry).install({{InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}},
                               true);  // no id: skipped
  controlOf(*registry).installKeyboard("palette", "Palette", "TISTypeCharacterPalette", {}, false);
  const auto sources = catalog->enabledKeyboardSources();
  ASSERT_EQ(sources.size(), 5u);
  // Listing keeps the install order, so the fixture's abc comes first.
  EXPECT_EQ(sources[0], (InputSourceInfo{"abc", "ABC", InputSourceRegistry::typeKeyboardLayout, {"en"}, true}));
  // Name falls back to the id; type, languages and selectability fall back to empty and false.
  EXPECT_EQ(sources[3], (InputSourceInfo{"bare", "bare", "", {}, false}));
  EXPECT_EQ(sources[4].id, "palette");
  // Unselectable entries are not available.
  EXPECT_EQ(service.availableSourceIDs(), (std::unordered_set<std::string>{"abc", "ko", "ru"}));
  controlOf(*registry).setListUnavailable(true);
  EXPECT_TRUE(catalog->enabledKeyboardSources().empty());
  EXPECT_EQ(catalog->select("ko"), SelectResult::notFound());
}

// A source installed from its registry entry lists as itself, each of
// its properties read back, unselectable ones and ones of many languages too.
TEST_F(Sources, ARegistryEntryListsAsTheSourceItWasMadeFrom) {
  // One selectable source with two languages, and one unselectable container with none.
  const std::vector<InputSourceInfo> made{
      {"com.example.inputmethod.Hangul", "Hangul", InputSourceRegistry::typeKeyboardInputMode, {"ko", "en"}, true},
      {"com.example.keylayout.Mode", "Mode", "TISTypeKeyboardInputModeContainer", {}, false},
  };
  for (const InputSourceInfo& source : made)
    controlOf(*registry).install(InputSourceCatalog::registryEntry(source), true);
  const auto sources = catalog->enabledKeyboardSources();
  // The fixture's three sources come first, then the two made here in order.
  ASSERT_EQ(sources.size(), 5u);
  EXPECT_EQ(sources[3], made[0]);
  EXPECT_EQ(sources[4], made[1]);
}

TEST_F(Sources, SelectEnableAndInstalledSources) {
  EXPECT_EQ(catalog->select("nope"), SelectResult::notFound());
  controlOf(*registry).refuseSelect("ru", -50);
  // The refusal's status is carried in the result.
  EXPECT_EQ(catalog->select("ru"), SelectResult::failed(-50));
  EXPECT_EQ(catalog->select("ko"), SelectResult::selected());
  EXPECT_EQ(catalog->currentID(), "ko");

  controlOf(*registry).provideBundle(
      "/IME.app", {{{InputSourceRegistry::propertyID, "ime"},
                    {InputSourceRegistry::propertySelectCapable, true},
                    {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}}});
  EXPECT_EQ(catalog->registerBundle("/IME.app"), 0);
  EXPECT_FALSE(catalog->isEnabled("ime"));
  // Registered but not enabled, so select cannot find it while selectInstalled can.
  EXPECT_EQ(catalog->select("ime"), SelectResult::notFound());
  EXPECT_TRUE(catalog->selectInstalled("ime"));
  EXPECT_EQ(catalog->currentID(), "ime");
  EXPECT_TRUE(catalog->enable("ime"));
  EXPECT_TRUE(catalog->isEnabled("ime"));
  EXPECT_FALSE(catalog->enable("nope"));
  EXPECT_FALSE(catalog->selectInstalled("nope"));
  controlOf(*registry).clearCurrent();
  // With no current source, currentID is empty.
  EXPECT_FALSE(catalog->currentID());
}

}  // namespace
}  // namespace pommelbox::testing
