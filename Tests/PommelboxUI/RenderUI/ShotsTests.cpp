/*
 * Checks the render tool's table of preview shots over a RenderFixture. Most tests build a shot's
 * picture, lay its view out in a ViewHost at the shot's size and read texts, roles, frames or
 * slider values from the laid-out nodes; others draw it through the view renderer and read pixels
 * or PNG bytes. ShotsTest makes one Previews over the fixture's context and workspace when it is
 * constructed, so a test that changes the user's defaults writes them, reseeds and makes its own
 * Previews. FullRunTest seeds the services from the temporary home, runs the whole tool into the
 * gallery folder, then checks the files, the printed menus, and that the home, the defaults file
 * and the services' desktop are as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/ServiceManagement/LoginItem.h"
#include "Platform/Views/Bitmap.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/RenderUI/MenuBarPreview.h"
#include "PommelboxUI/RenderUI/RenderFixture.h"
#include "PommelboxUI/RenderUI/ViewRenderer.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusPillRenderer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/ViewGallery.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
namespace views = platform::views;
using views::By;
using views::Role;

// The shot names in the order the table must list them; the first test compares them index by
// index, so a shot added or moved in the table must be added or moved here at the same position.
const char* const names[] = {"rules",
                             "rules-empty",
                             "general",
                             "general-permission",
                             "diagnostics",
                             "diagnostics-empty",
                             "cat",
                             "keyboard-pro",
                             "windows-pro",
                             "system-pro",
                             "menubar-states",
                             "about",
                             "onboarding-key",
                             "onboarding-sources",
                             "onboarding-permission",
                             "onboarding-test",
                             "rules-shortcut",
                             "add-rule-shortcut",
                             "add-rule-shortcut-invalid",
                             "add-rule"};

// Mean of the red, green and blue channels over all pixels, from 0 to 255, taking bits 16 to 23, 8
// to 15 and 0 to 7 of each pixel and ignoring the top byte. Example: pixels 0xffffffff and
// 0xff000000 sum to 765, divided by 3 × 2 gives 127.5.
double meanLuminance(const views::Bitmap& b) {
  double sum = 0;
  for (const std::uint32_t p : b.pixels) sum += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
  return sum / (3.0 * static_cast<double>(b.pixels.size()));
}

// Reads the whole file as raw bytes, with no newline translation, so files can be compared byte
// for byte or handed to the PNG decoder.
std::vector<std::uint8_t> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Nothing the tool does reaches these services' desktop, hot keys,
// pasteboard or login item.
void expectUntouched(platform::PlatformServices& services) {
  // The test control of each service records what was asked of it; every record must still be
  // empty, and the pasteboard's change count must still be zero.
  EXPECT_TRUE(platform::controlOf(*services.workspace()).openedURLs().empty());
  EXPECT_TRUE(platform::controlOf(*services.workspace()).activations().empty());
  EXPECT_TRUE(platform::controlOf(*services.hotKeys()).registered().empty());
  EXPECT_EQ(services.pasteboard()->changeCount(), 0);
  // The login item counts as registered once its entry file exists, so the file must be absent.
  EXPECT_FALSE(std::filesystem::exists(services.loginItem()->entryPath())) << "no login item registered";
}

class ShotsTest : public render_test::RenderFixture {
 protected:
  // Linear search by name; an unknown name records a failure and returns a default Shot, so the
  // test goes on and fails on what it finds instead of stopping.
  RenderUI::Shot shot(const std::string& name) {
    for (auto& s : previews_.shots())
      if (s.name == name) return s;
    ADD_FAILURE() << name;
    return {};
  }
  // Initialised after the fixture's constructor has run reseed, so it holds the services and
  // machines of that first reseed; a test that reseeds later must build its own Previews.
  RenderUI::Previews previews_{context(), services_->workspace()};
};

TEST_F(ShotsTest, TheTableHoldsTheTwentyShotsInOrderNoneNarrowerThanItsView) {
  const auto shots = previews_.shots();
  // The table's length must equal the twenty names, so a shot added to only one of them fails here
  // first.
  ASSERT_EQ(shots.size(), std::size(names));
  for (std::size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].name, names[i]);
    // A shot narrower than the width its view needs would cut the view off in the written picture.
    EXPECT_GE(shots[i].size.width, shots[i].minimumWidth) << shots[i].name << " cuts its view off";
  }
  // The diagnostics shot has a fixed minimum width of at least 940 and a height of exactly 760.
  EXPECT_GE(shot("diagnostics").minimumWidth, 940);
  EXPECT_EQ(shot("diagnostics").size.height, 760);
}

TEST_F(ShotsTest, TheAddRuleSheetsValidateTheirShortcuts) {
  const std::string add = L10n::t(L10n::Key::addRuleAdd);
  const std::string refused = L10n::t(L10n::Key::issueDisallowedShortcut);
  struct Case {
    const char* name;
    bool addEnabled;
    bool showsRefusal;
  };
  // A valid shortcut enables Add and shows no refusal; an invalid one disables Add and shows the
  // refusal; the plain sheet, with no shortcut yet, disables Add without a refusal.
  for (const Case c : {Case{"add-rule-shortcut", true, false}, Case{"add-rule-shortcut-invalid", false, true},
                       Case{"add-rule", false, false}}) {
    const auto s = shot(c.name);
    const RenderUI::Picture picture = s.build();
    // The builder captures the picture's view by value, so the view stays alive for as long as the
    // host rebuilds from it.
    views::ViewHost host(s.size, [view = picture.view] { return view; });
    const auto button = host.find(By::text(add).withRole(Role::button));
    ASSERT_TRUE(button) << c.name;
    EXPECT_EQ(button->isEnabled, c.addEnabled) << c.name;
    EXPECT_EQ(host.find(By::text(refused)).has_value(), c.showsRefusal) << c.name;
    if (c.addEnabled) {
      const auto texts = host.texts();
      const auto shows = [&texts](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
      };
      // An enabled Add must come from both input sources being chosen, so both their names must be
      // on the sheet.
      EXPECT_TRUE(shows(PreviewData::korean.name) && shows(PreviewData::abc.name)) << "both sources chosen";
    }
  }
}

// What each settings-window and onboarding shot must show, read through the
// view as laid out at the shot's size: `shows` each present, `inOrder` in
// reading order, `hides` absent.
TEST_F(ShotsTest, EachShotShowsTheStateItsModelWasBuiltFor) {
  using L10n::Key;
  const ModifierKey command = ModifierKey::rightCommand;
  struct Case {
    const char* name;
    std::vector<std::string> shows;
    std::vector<std::string> inOrder;
    std::vector<std::string> hides;
  };
  // Each case's texts are the localized strings the model's state should produce, so a change of
  // wording in L10n does not break the test.
  const Case cases[] = {
      {"general-permission",
       {MenuBuilder::statusTitle(StatusLine::permissionMissing), L10n::t(Key::generalLaunchNeedsApproval),
        L10n::t(Key::actionOpenPrivacy)},
       {},
       {MenuBuilder::statusTitle(StatusLine::ok)}},
      {"general",
       {MenuBuilder::statusTitle(StatusLine::ok)},
       {},
       {L10n::t(Key::generalLaunchNeedsApproval), MenuBuilder::statusTitle(StatusLine::permissionMissing)}},
      {"rules-shortcut",
       {L10n::t(Key::ruleNeedsAccessibility)},
       {L10n::triggerName(Trigger::shortcut(ShortcutKey{49, ModifierSet{ModifierKey::rightShift}})),
        L10n::keyName(ModifierKey::rightCommand), L10n::keyName(ModifierKey::rightOption),
        L10n::keyName(ModifierKey::leftControl), L10n::keyName(ModifierKey::leftOption)},
       {}},
      {"diagnostics",
       {L10n::t(Key::diagProbeReceived, L10n::keyName(command)), L10n::t(Key::diagWarnTapDisabled, "3"),
        "Karabiner-Elements, Raycast"},
       {},
       {L10n::t(Key::diagAppsNone)}},
      {"onboarding-permission",
       {"Step 3 of 4", L10n::t(Key::onbPermissionWaiting)},
       {},
       {L10n::t(Key::onbPermissionGranted)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = shot(c.name);
    const RenderUI::Picture picture = s.build();
    views::ViewHost host(s.size, [view = picture.view] { return view; });
    const auto texts = host.texts();
    // Finds a text at or after `from`; a text that is missing gives texts.end().
    auto at = [&texts](const std::string& t, std::vector<std::string>::const_iterator from) {
      return std::find(from, texts.end(), t);
    };
    for (const auto& t : c.shows) EXPECT_NE(at(t, texts.begin()), texts.end()) << "missing: " << t;
    for (const auto& t : c.hides) EXPECT_EQ(at(t, texts.begin()), texts.end()) << "shown: " << t;
    // Each inOrder text is searched from the previous match onward. Example: texts [a, b, c] with
    // inOrder [b, a] finds b at 1, then searches for a from 1 and fails. The search starts at the
    // match itself, so the same text listed twice matches one entry.
    auto next = texts.cbegin();
    for (const auto& t : c.inOrder) {
      next = at(t, next);
      ASSERT_NE(next, texts.end()) << "missing or out of order: " << t;
    }
  }
}

TEST_F(ShotsTest, FiveRulesWithTheShortcutRuleFirstAndItsAccessibilityWarning) {
  const auto s = shot("rules-shortcut");
  const RenderUI::Picture picture = s.build();
  views::ViewHost host(s.size, [view = picture.view] { return view; });
  std::vector<views::Node> switches;
  // Only toggles whose identifier ends in ".switch" are rule switches; other toggles on the pane
  // are left out.
  for (auto& node : host.findAll(By::role(Role::toggle)))
    if (node.identifier.ends_with(".switch")) switches.push_back(node);
  // Five rules, in the host's order, the first being the shortcut rule.
  ASSERT_EQ(switches.size(), 5u);
  const auto warnings = host.findAll(By::text(L10n::t(L10n::Key::ruleNeedsAccessibility)));
  ASSERT_FALSE(warnings.empty());
  // The first warning sits on the shortcut's row, level with its switch.
  EXPECT_LT(std::abs(warnings[0].frame.midY() - switches[0].frame.midY()), switches[0].frame.height);
  // Every other switch lies below the first, so the shortcut rule is the top row.
  for (std::size_t i = 1; i < switches.size(); ++i) EXPECT_GT(switches[i].frame.y, switches[0].frame.y);
}

// The tool runs from the app's bundle: its About pane shows the icon of its
// services' resources as the settings window does, and none without one.
TEST_F(ShotsTest, TheAboutShotShowsTheBundlesIcon) {
  testing_support::TempDir bare;
  for (const bool withIcon : {true, false}) {
    // With an icon the resources are the source tree's Assets folder; without one they are an
    // empty temporary folder.
    const std::string resources = withIcon ? std::string(POMMELBOX_SOURCE_DIR) + "/Assets" : bare.path();
    // The tool's services say where its resources are.
    const platform::PlatformServices tool({.ephemeralDefaults = true, .resourcesFolder = resources});
    // The resources folder is read from the tool's services and passed as the third argument; the
    // context and workspace are still the fixture's.
    const RenderUI::Previews previews(context(), services_->workspace(), tool.resourcesFolder());
    RenderUI::Shot s;
    for (auto& each : previews.shots())
      if (each.name == "about") s = each;
    const RenderUI::Picture picture = s.build();
    views::ViewHost host(s.size, [view = picture.view] { return view; });
    std::size_t icons = 0;
    for (const views::Node& image : host.findAll(By::role(Role::image)))
      if (image.frame.width == 96 && image.frame.height == 96) ++icons;
    EXPECT_EQ(icons, withIcon ? 1u : 0u) << resources;
  }
}

// The tool and cat shots show their panes over the preview's controllers.
TEST_F(ShotsTest, TheToolAndCatShotsShowTheirPanesCards) {
  const struct {
    const char* name;
    std::vector<L10n::Key> shows;
  } cases[] = {
      {"keyboard-pro", {L10n::Key::menuWindowsKeys, L10n::Key::audioShortcutTitle}},
      {"cat", {L10n::Key::catEnable}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = shot(c.name);
    const RenderUI::Picture picture = s.build();
    views::ViewHost host(s.size, [view = picture.view] { return view; });
    for (const L10n::Key key : c.shows) EXPECT_TRUE(host.find(By::text(L10n::t(key)))) << L10n::t(key);
  }
}

// The user's stored dim level is read, clamped to what the slider offers.
TEST_F(ShotsTest, TheWindowsPaneShowsTheStoredDimLevelClamped) {
  // Writes 0.95 into the user's standard defaults file before the services are made again, so the
  // seeded services copy it.
  ASSERT_TRUE(
      platform::DefaultsDomain::suite(platform::DefaultsDomain::defaultStandardName, platform::paths::preferences())
          ->set("proFocusDim", platform::PlistValue(0.95)));
  // Seeding makes the new services and machines read the defaults from the home's files as they
  // are now.
  seeded_ = true;
  reseed();
  // Built again because previews_ holds the context of the services made before the reseed.
  const RenderUI::Previews previews(context(), services_->workspace());
  RenderUI::Shot s;
  for (auto& each : previews.shots())
    if (each.name == "windows-pro") s = each;
  const RenderUI::Picture picture = s.build();
  views::ViewHost host(s.size, [view = picture.view] { return view; });
  const auto slider = host.find(By::role(Role::slider));
  ASSERT_TRUE(slider);
  ASSERT_TRUE(slider->value);
  // The stored 0.95 lies above what the slider offers and shows as 0.8.
  EXPECT_DOUBLE_EQ(*slider->value, 0.8);
}

TEST_F(ShotsTest, TheMenuBarStatesKeepTheTintAndThePrimaryColourAndAllRowsInside) {
  const auto rows = MenuBarPreview::rows();
  // Eight rows; the last row's image is 22 by 22 points.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[7].image.size, (views::Size{22, 22}));
  const auto tint = views::RGBA{1.0, 0.27, 0.23, 1};
  // Compares red, green and blue within 0.03 each and ignores alpha.
  auto near = [](views::RGBA a, views::RGBA b) {
    return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 && std::abs(a.blue - b.blue) < 0.03;
  };
  for (const bool dark : {false, true}) {
    const auto image = ViewRenderer::image(MenuBarPreview::view(), {520, 800}, dark);
    ASSERT_TRUE(image);
    // Row r's pill spans y 20 + r * 98 - 7 (the sheet is centred) over 88
    // points, x 20 to 180; its pill body is y 8...72 of those 88.
    auto pillPoint = [](int row, double x, double y) { return views::Point{20 + x, 13 + row * 98.0 + y}; };
    const views::Environment env{.colorScheme = dark ? views::ColorScheme::dark : views::ColorScheme::light};
    // The primary colour as it shows over the window's ground.
    const views::RGBA primary =
        views::composite(env.resolve(views::Color::primary), env.resolve(views::Color::windowBackground));
    EXPECT_TRUE(near(image->at(pillPoint(2, 10, 40)), tint)) << "row 3";
    EXPECT_TRUE(near(image->at(pillPoint(5, 150, 40)), tint)) << "row 6";
    EXPECT_TRUE(near(image->at(pillPoint(0, 40, 12)), primary)) << "row 1, filled half";
    // Row 8 lies wholly inside: the bottom of its pill is drawn.
    EXPECT_TRUE(near(image->at(pillPoint(7, 44, 64)), primary)) << "row 8";
    // Row 8's pill ends at 13 + 686 + 88 = 787, inside the 800-point height the sheet is drawn at.
    EXPECT_LT(13 + 7 * 98.0 + 88, 800);
  }
}

TEST(MenuText, EachRowKindPrintsItsLine) {
  const MenuAction action{MenuAction::OpenSettings{}};
  struct Case {
    MenuRow row;
    std::string line;
  };
  const Case cases[] = {
      {MenuRow::toggle(action, "On", true), "[x] On"},
      {MenuRow::checkbox(action, "Off", false), "[ ] Off"},
      {MenuRow::toggleWithLevel(action, "Dim", true, 0.4), "[x] Dim"},
      {MenuRow::actionWithShortcut(action, "Left Half", "⌃⌥←"), "    Left Half  ⌃⌥←"},
      {MenuRow::plainAction(action, "Quit"), "    Quit"},
      {MenuRow::header("Window"), "Window"},
      {MenuRow::info("세벌식"), "    세벌식"},
      {MenuRow::status("Ready", MenuStatusLevel::ok), "    Ready"},
      {MenuRow::separator(), "---"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    // Each row is turned into a text row by the menu builder and printed by the platform as one
    // line; toggles and checkboxes show their state in brackets, and actions, info and status rows
    // are indented four spaces.
    EXPECT_EQ(platform::menuTextLine(MenuBuilder::textRow(c.row)), c.line);
  }
  std::ostringstream none;
  // An empty menu state still prints at least one separator line.
  RenderUI::printMenu(MenuState{}, none);
  EXPECT_NE(none.str().find("\n---\n"), std::string::npos);
}

// The whole tool as a user runs it, but over a temporary home, at scale 1,
// into the gallery beside the tests' pictures.
class FullRunTest : public render_test::RenderFixture {
 protected:
  // Seeded, so the services' defaults are copied from the temporary home's files.
  FullRunTest() : render_test::RenderFixture(true) {}
  testing_support::TempDir runtime_;
  // Points the runtime folder of anything run for the tool at a temporary folder for the test's
  // length.
  testing_support::ScopedEnvironment xdg_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
};

TEST_F(FullRunTest, WritesFortyPicturesAndTheMenusAndLeavesTheUsersSettingsAlone) {
  const auto users =
      platform::DefaultsDomain::suite(platform::DefaultsDomain::defaultStandardName, platform::paths::preferences());
  // Stored before the reseed, so the run's services start from it; the file's bytes are recorded
  // after, as the reference.
  ASSERT_TRUE(users->set("proFocusDim", platform::PlistValue(0.95)));
  reseed();
  const std::string defaultsFile = users->filePath();
  const auto defaultsBefore = bytesOf(defaultsFile);
  std::set<fs::path> homeBefore;
  // Every path below the home, recorded before the run, to show that the run adds or removes
  // nothing there.
  for (const auto& e : fs::recursive_directory_iterator(home_.path())) homeBefore.insert(e.path());

  const fs::path folder = gallery::outputFolder() / "RenderUI";
  // Cleared so the count of files below sees only this run's pictures.
  fs::remove_all(folder);
  // Collects the preview folders the run makes; `finally` removes them, and the check of the
  // temporary folder below shows none is left.
  const auto made = std::make_shared<std::vector<std::string>>();
  RenderUI::Previews previews(context(made), services_->workspace());
  std::ostringstream out, err;
  // inFlight 0 draws on the pool, as the tool does.
  const int status = RenderUI::run(folder.string(), {.shots = previews.shots(),
                                                     .dumps = previews.menuDumps(),
                                                     .renderer = RenderUI::viewRenderer(),
                                                     .scale = 1,
                                                     .inFlight = 0,
                                                     .out = &out,
                                                     .err = &err,
                                                     .finally = [made] { removeFolders(*made); }});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err.str(), "");

  std::string expected;
  // Every shot in table order, light then dark, each a "wrote" line with its full path.
  for (const auto& s : previews.shots())
    for (const char* scheme : {"light", "dark"})
      expected += "wrote " + (folder / (s.name + "-" + scheme + ".png")).string() + "\n";
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  const auto ok = text.find("\n--- menu (ok) ---\n");
  const auto accessibility = text.find("\n--- menu (accessibility missing) ---\n");
  const auto permission = text.find("\n--- menu (permission missing) ---\n");
  // npos is the largest size_t, so once permission is found, accessibility < permission and ok <
  // accessibility prove both were found and in order.
  EXPECT_TRUE(ok < accessibility && accessibility < permission && permission != std::string::npos) << text;
  // Searched from the dump's heading, so the warning belongs to that dump or a later one.
  EXPECT_NE(text.find("Shortcut rules need Accessibility permission", accessibility), std::string::npos);
  EXPECT_NE(text.find("Input Monitoring permission needed", permission), std::string::npos);
  EXPECT_NE(text.find("\n\ndone: 40 written, 0 failed, "), std::string::npos);

  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
  // Twenty shots, each written light and dark, make 40 files.
  EXPECT_EQ(files, 40u);
  for (const auto& s : previews.shots()) {
    const auto light = views::Bitmap::decodePng(bytesOf(folder / (s.name + "-light.png")));
    const auto dark = views::Bitmap::decodePng(bytesOf(folder / (s.name + "-dark.png")));
    ASSERT_TRUE(light && dark) << s.name;
    // At scale 1 a picture's pixel size equals the shot's size in points.
    EXPECT_EQ(light->pixelWidth, static_cast<int>(s.size.width)) << s.name;
    EXPECT_EQ(light->pixelHeight, static_cast<int>(s.size.height)) << s.name;
    // Each dark picture must be darker on average than its light one, so the scheme reached the
    // drawing.
    EXPECT_LT(meanLuminance(*dark), meanLuminance(*light)) << s.name;
  }

  EXPECT_EQ(bytesOf(defaultsFile), defaultsBefore);
  std::set<fs::path> homeAfter;
  for (const auto& e : fs::recursive_directory_iterator(home_.path())) homeAfter.insert(e.path());
  EXPECT_EQ(homeAfter, homeBefore);
  for (const auto& e : fs::directory_iterator(tmp_.path()))
    EXPECT_NE(e.path().filename().string().rfind("pommelbox-preview-", 0), 0u) << "left behind: " << e.path();
  expectUntouched(*services_);
  EXPECT_EQ(services_->loginItem()->status(), platform::LoginItem::Status::notRegistered);
}

// Drawing a shot, its appear actions run, opens nothing, activates nothing,
// registers no hot key, leaves the pasteboard alone and registers no login
// item on the machine the shot is drawn over.
TEST_F(ShotsTest, DrawingAShotUsesNothingOfItsMachine) {
  // The renderer returns a Drawing; calling it draws the view and returns the PNG bytes, or none
  // if drawing failed.
  const RenderUI::Renderer prepare = RenderUI::viewRenderer();
  for (const RenderUI::Shot& s : previews_.shots()) {
    SCOPED_TRACE(s.name);
    const RenderUI::Picture picture = s.build();
    const RenderUI::Drawing drawing = prepare(picture.view, s.size, false, 1);
    ASSERT_TRUE(drawing);
    EXPECT_TRUE(drawing());
    // Pictures without models have no machine of their own to check.
    if (picture.models) expectUntouched(*picture.models->platform);
  }
}

TEST_F(ShotsTest, OneWorkerAndThePoolWriteTheSameBytes) {
  testing_support::TempDir one, pool;
  std::vector<RenderUI::Shot> some;
  for (const char* name : {"rules", "menubar-states", "add-rule-shortcut", "onboarding-key"})
    some.push_back(shot(name));
  // inFlight 1 draws one image at a time; 0 draws on the pool; both write at scale 2 into separate
  // folders.
  for (const auto& [dir, inFlight] : {std::pair{&one, std::size_t{1}}, std::pair{&pool, std::size_t{0}}}) {
    std::ostringstream out;
    EXPECT_EQ(RenderUI::run(
                  dir->path(),
                  {.shots = some, .renderer = RenderUI::viewRenderer(), .scale = 2, .inFlight = inFlight, .out = &out}),
              0);
  }
  // Each file must match byte for byte, so the order and the threads the images are drawn on do
  // not change their bytes.
  for (const auto& s : some)
    for (const char* file : {"-light.png", "-dark.png"})
      EXPECT_EQ(bytesOf(one.path() + "/" + s.name + file), bytesOf(pool.path() + "/" + s.name + file)) << s.name;
}

}  // namespace
}  // namespace pommelbox
