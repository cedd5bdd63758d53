#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/RenderUI/PreviewData.h"
#include "PommelboxUI/RenderUI/RenderUI.h"
#include "PommelboxUI/RenderUI/ViewRenderer.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "Support/CapturedLog.h"
#include "Support/OtherUsers.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
namespace views = platform::views;
using RenderUI::Drawing;
using RenderUI::Run;
using RenderUI::Shot;

std::vector<Shot> fakeShots(int* builds = nullptr) {
  auto build = [builds] {
    if (builds) ++*builds;
    return RenderUI::Picture{nullptr, views::Text("x")};
  };
  return {Shot{"one", {10, 10}, build}, Shot{"two", {20, 10}, build}};
}

// Bytes naming the image, or none for the one named.
RenderUI::Renderer fakeRenderer(std::string failing = {}) {
  return [failing](const views::View&, views::Size size, bool dark, double) -> Drawing {
    const std::string name = std::to_string(static_cast<int>(size.width)) + (dark ? "d" : "l");
    if (name == failing) return nullptr;
    return [name]() -> std::optional<std::vector<std::uint8_t>> {
      return std::vector<std::uint8_t>(name.begin(), name.end());
    };
  };
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome runFake(const std::string& folder, RenderUI::Renderer renderer, std::size_t inFlight = 1,
                int* builds = nullptr) {
  std::ostringstream out, err;
  Run run{.shots = fakeShots(builds),
          .dumps = {{"\n--- menu (x) ---", [] { return MenuState{}; }}},
          .renderer = std::move(renderer),
          .scale = 1,
          .inFlight = inFlight,
          .out = &out,
          .err = &err,
          .finally = {}};
  const int status = RenderUI::run(folder, std::move(run));
  return {status, out.str(), err.str()};
}

std::string lines(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) kept += line + "\n";
  return kept;
}

TEST(RenderTool, OnlyTheFirstRenderUIWithAFolderAfterItRenders) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> folder;
  } cases[] = {
      {{"/Applications/Pommelbox.app/Contents/MacOS/Pommelbox"}, std::nullopt},
      {{"Pommelbox", "--render-ui", "out"}, "out"},
      {{"Pommelbox", "--render-ui"}, std::nullopt},                  // the last argument: a normal launch
      {{"Pommelbox", "--render-ui", "A", "--render-ui", "B"}, "A"},  // only the first counts
      {{"Pommelbox", "-psn_0_1234", "--render-ui", "--render-ui"}, "--render-ui"},
      {{"Pommelbox", "--Render-UI", "out"}, std::nullopt},  // exact, case-sensitive
      {{"--render-ui", "out"}, "out"},                      // the program's path counts too
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderUI::folderArgument(c.arguments), c.folder) << ::testing::PrintToString(c.arguments);
  }
}

TEST(RenderTool, WritesEachShotLightThenDarkInTableOrderAndEndsWithTheDumpsAndTheSummary) {
  testing_support::TempDir dir;
  int builds = 0;
  const std::string folder = dir.path() + "/a/b/c";
  for (const std::size_t inFlight : {1u, 3u}) {
    const Outcome o = runFake(folder, fakeRenderer(), inFlight, &builds);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(lines(o.out, "wrote "), "wrote " + folder + "/one-light.png\nwrote " + folder + "/one-dark.png\nwrote " +
                                          folder + "/two-light.png\nwrote " + folder + "/two-dark.png\n");
    EXPECT_TRUE(std::regex_search(o.out, std::regex("\n\n--- menu \\(x\\) ---\n(.|\n)*\n\ndone: 4 written, 0 failed, "
                                                    "[0-9]+\\.[0-9]{2} s\n$")))
        << o.out;
    std::ifstream file(folder + "/two-dark.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "20d");
  }
  EXPECT_EQ(builds, 8) << "a builder runs once per image";
}

TEST(RenderTool, ReplacesTheFilesOfAnEarlierRunAndPrintsRelativeFoldersAbsolute) {
  testing_support::TempDir dir;
  const std::string folder = "렌더 결과/shots";
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  fs::create_directories(folder);
  std::ofstream(folder + "/one-light.png") << "an old and longer picture";
  const Outcome o = runFake(folder, fakeRenderer());
  fs::current_path(previous);
  EXPECT_EQ(o.status, 0);
  const std::string absolute = dir.path() + "/" + folder;
  EXPECT_NE(o.out.find("wrote " + absolute + "/one-light.png\n"), std::string::npos) << o.out;
  std::ifstream file(absolute + "/one-light.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "10l");
}

// ".." after a symbolic link is the link target's parent, as the system and
// mkdir -p take it; read as text, the folder would land beside the link.
TEST(RenderTool, MakesTheFolderWhereTheSystemResolvesThePath) {
  testing_support::TempDir dir;
  fs::create_directories(dir.file("real/inner"));
  fs::create_directory_symlink("real/inner", dir.file("link"));
  const struct {
    std::string folder;  // as given, relative ones against the temporary folder
    const char* made;    // where it is, below the temporary folder
    const char* notMade;
  } cases[] = {
      {dir.file("link/../out"), "real/out", "out"},
      {"link/../shots/a", "real/shots/a", "shots"},
      {"./link/./../x/../y", "real/y", "y"},
  };
  const fs::path previous = fs::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    fs::current_path(dir.path());
    const Outcome o = runFake(c.folder, fakeRenderer());
    fs::current_path(previous);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_directory(dir.file(c.made)));
    EXPECT_FALSE(fs::exists(dir.file(c.notMade)));
    std::ifstream written(dir.file(c.made) + "/two-dark.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "20d");
    // The reported path is absolute and names the file that was written.
    const std::string wrote = lines(o.out, "wrote ");
    const fs::path reported = wrote.substr(6, wrote.find('\n') - 6);
    EXPECT_TRUE(reported.is_absolute()) << wrote;
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(reported, dir.file(c.made) + "/one-light.png", error)) << wrote;
  }
}

TEST(RenderTool, AFolderThatCannotBeMadeStopsBeforeAnyImageOrMenu) {
  testing_support::TempDir dir;
  std::ofstream(dir.file("plain")) << "x";
  for (const std::string& folder : {dir.file("plain"), dir.file("plain/below")}) {
    const Outcome o = runFake(folder, fakeRenderer());
    EXPECT_EQ(o.status, 1) << folder;
    EXPECT_EQ(o.out, "") << folder;
    EXPECT_EQ(o.err.rfind("출력 폴더를 만들 수 없습니다: ", 0), 0u) << o.err;
    EXPECT_GT(o.err.size(), std::string("출력 폴더를 만들 수 없습니다: ").size()) << "the system's reason follows";
  }
}

TEST(RenderTool, AFailedImageIsReportedAndTheRestStillFollow) {
  testing_support::TempDir dir;
  const Outcome o = runFake(dir.path(), fakeRenderer("10d"), 2);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "렌더링 실패: " + dir.path() + "/one-dark.png\n");
  EXPECT_EQ(lines(o.out, "wrote "), "wrote " + dir.path() + "/one-light.png\nwrote " + dir.path() +
                                        "/two-light.png\nwrote " + dir.path() + "/two-dark.png\n");
  EXPECT_NE(o.out.find("--- menu (x) ---"), std::string::npos);
  EXPECT_NE(o.out.find("done: 3 written, 1 failed, "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() + "/one-dark.png"));
}

TEST(RenderTool, AFileThatCannotBeWrittenIsAFailedImage) {
  testing_support::TempDir dir;
  // A folder where the picture would go cannot be written over, by anyone.
  fs::create_directories(dir.path() + "/two-light.png");
  const Outcome o = runFake(dir.path(), fakeRenderer());
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "렌더링 실패: " + dir.path() + "/two-light.png\n");
  EXPECT_NE(o.out.find("done: 3 written, 1 failed, "), std::string::npos);
  EXPECT_NE(o.out.find("--- menu (x) ---"), std::string::npos);
}

// A drawing keeps what its view captured, built over the picture's models
// and their machine: the driver lets it go first, then the models, one by
// one or on the pool.
TEST(RenderTool, ADrawingGoesBeforeTheModelsItWasDrawnOver) {
  for (const std::size_t inFlight : {std::size_t{1}, std::size_t{0}}) {
    SCOPED_TRACE(inFlight);
    testing_support::TempDir dir;
    std::vector<std::string> gone;
    // Records when the last owner of `what` lets it go.
    const auto recording = [&gone](const std::string& what) {
      return std::shared_ptr<void>(nullptr, [&gone, what](void*) { gone.push_back(what); });
    };
    int built = 0;
    const auto models = std::make_shared<const PreviewData::Models>();
    auto build = [&] {
      const std::string n = std::to_string(built++);
      // The picture's models, as their last owner sees them.
      std::shared_ptr<const PreviewData::Models> own(recording("models " + n), models.get());
      return RenderUI::Picture{std::move(own), views::Text(n)};
    };
    RenderUI::Renderer renderer = [&](const views::View&, views::Size, bool, double) -> Drawing {
      return [keep = recording("drawing " + std::to_string(built - 1))]() -> std::optional<std::vector<std::uint8_t>> {
        return std::vector<std::uint8_t>{1};
      };
    };
    std::ostringstream out;
    EXPECT_EQ(RenderUI::run(dir.path(), {.shots = {Shot{"one", {10, 10}, build}},
                                         .renderer = renderer,
                                         .scale = 1,
                                         .inFlight = inFlight,
                                         .out = &out}),
              0);
    EXPECT_EQ(gone, (std::vector<std::string>{"drawing 0", "models 0", "drawing 1", "models 1"}));
  }
}

// Ctrl-C used to wait for every image. A stop asked before the run, by a
// drawing (on the pool, while the next are prepared) or by a builder ends
// the run at the next image: nothing more is prepared, drawn or written,
// the dumps are skipped, what comes last still runs and one line says so.
TEST(RenderTool, AStopEndsTheRunAtTheNextImageAndSaysSo) {
  enum class Asker { beforeTheRun, drawing, build };
  const struct {
    const char* name;
    std::size_t inFlight;
    Asker asker;
    int at;  // the drawing or build that asks, from 1
    int signal;
    int builds;
    int drawings;
    std::vector<std::string> written;
  } cases[] = {
      {"before the run", 1, Asker::beforeTheRun, 0, SIGINT, 0, 0, {}},
      {"before the run, on the pool", 3, Asker::beforeTheRun, 0, SIGTERM, 0, 0, {}},
      {"by the first drawing", 1, Asker::drawing, 1, SIGINT, 1, 1, {"one-light.png"}},
      {"by the third drawing", 1, Asker::drawing, 3, SIGTERM, 3, 3, {"one-light.png", "one-dark.png", "two-light.png"}},
      {"by the last drawing",
       1,
       Asker::drawing,
       4,
       SIGINT,
       4,
       4,
       {"one-light.png", "one-dark.png", "two-light.png", "two-dark.png"}},
      {"by a build, on the pool", 3, Asker::build, 2, SIGHUP, 2, 0, {}},
  };
  const std::map<int, std::string> names{{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    std::atomic<int> stop{c.asker == Asker::beforeTheRun ? c.signal : 0};
    int builds = 0;
    std::atomic<int> drawings{0};
    int finally = 0;
    int dumps = 0;
    auto build = [&] {
      if (++builds == c.at && c.asker == Asker::build) stop = c.signal;
      return RenderUI::Picture{nullptr, views::Text("x")};
    };
    RenderUI::Renderer renderer = [&](const views::View&, views::Size, bool, double) -> Drawing {
      return [&]() -> std::optional<std::vector<std::uint8_t>> {
        if (++drawings == c.at && c.asker == Asker::drawing) stop = c.signal;
        return std::vector<std::uint8_t>{1};
      };
    };
    std::ostringstream out, err;
    const int status = RenderUI::run(dir.path(), {.shots = {Shot{"one", {10, 10}, build}, Shot{"two", {20, 10}, build}},
                                                  .dumps = {{"\n--- menu (x) ---",
                                                             [&dumps] {
                                                               ++dumps;
                                                               return MenuState{};
                                                             }}},
                                                  .renderer = renderer,
                                                  .scale = 1,
                                                  .inFlight = c.inFlight,
                                                  .out = &out,
                                                  .err = &err,
                                                  .finally = [&finally] { ++finally; },
                                                  .stop = &stop});
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_EQ(builds, c.builds) << "prepared";
    EXPECT_EQ(drawings, c.drawings) << "drawn";
    std::string wrote;
    for (const std::string& file : c.written) wrote += "wrote " + dir.file(file) + "\n";
    EXPECT_EQ(out.str(), wrote) << "no dump, no summary";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = c.written;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(dumps, 0);
    EXPECT_EQ(finally, 1);
    EXPECT_EQ(err.str(), "interrupted by " + names.at(c.signal) + ": " + std::to_string(c.written.size()) +
                             " of 4 images written\n");
  }
}

// The tool's folder is made with a random name, private, in the temporary
// folder as it is: a TMPDIR that named no folder used to be made, with its
// parents, and left behind.
TEST(RenderTool, TheSessionsFolderIsAPrivateOneInTheTemporaryFolderAndGoesWithIt) {
  testing_support::TempDir temporary;
  {
    const RenderUI::Session session(temporary.path());
    const platform::PlatformServices& services = session.services();
    const std::string folder = services.applicationSupportFolder();
    EXPECT_EQ(fs::path(folder).parent_path(), temporary.path());
    EXPECT_TRUE(std::regex_match(fs::path(folder).filename().string(), std::regex("pommelbox-render-[^/]{6}")))
        << folder;
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(services.runtimeFolder(), folder + "/run");
    EXPECT_EQ(services.configHomeFolder(), folder + "/config");
    EXPECT_EQ(services.temporaryFolder(), folder);
  }
  EXPECT_TRUE(fs::is_empty(temporary.path()));

  const std::string missing = temporary.file("missing/tmp");
  try {
    const RenderUI::Session session(missing);
    ADD_FAILURE() << "made in a folder that is not there";
  } catch (const RenderUI::Session::FolderError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot create a folder in " + missing + ": No such file or directory");
  }
  EXPECT_TRUE(fs::is_empty(temporary.path())) << "nothing above it is made";
}

// A folder the tool could not remove used to stay without a word. The
// session goes on a thread of its own that can no longer remove it: as
// another user where permission bits do not bind (root; Linux keeps
// credentials per thread and the raw system call changes the calling
// thread's alone), else as this user with the temporary folder closed.
TEST(RenderTool, AToolFolderThatCannotBeRemovedIsLogged) {
  testing_support::TempDir temporary;
  const testing_support::CapturedLog log("RenderUI");
  std::string folder;
  bool closed = false;
  std::thread([&] {
    const RenderUI::Session session(temporary.path());
    folder = session.services().applicationSupportFolder();
    if (testing_support::canPlayOtherUsers()) {
      const auto other = static_cast<long>(testing_support::unusedUserID(0));
      closed = ::syscall(SYS_setresgid, other, other, other) == 0 && ::syscall(SYS_setresuid, other, other, other) == 0;
    } else {
      closed = ::chmod(temporary.path().c_str(), 0500) == 0;
    }
  }).join();
  ::chmod(temporary.path().c_str(), 0700);
  ASSERT_TRUE(closed);
  EXPECT_EQ(log.text(), "the render tool's folder was not removed: cannot remove " + folder + ": Permission denied\n");
}

// Whatever the previews hand out (a picture, its view, a model, the
// modules, a shot's or a dump's builder), and what is made from it (a pane
// table and its views, a host over its views), may be kept past everything
// that made it, the session included, used, and let go in any order: it
// keeps its machine and the tool's folder, which goes with the last of
// them, so nothing is left in the temporary folder; what keeps only a part
// of a machine that went finds it inert. A view kept alone, a picture
// assigned over another or a model kept alone used to let its machine go
// first (a use after free as a tap left its run loop), a builder called
// after its session to use its folder list gone, and a model driven after
// its session to make the tool's folder again and leave it. What is made
// from a preview used to hold parts of its machine that went with it (a
// pane table's controllers, a host's component over the first preview).
// Each case runs alone: one use after free in one case would not show in
// another under the sanitizers.
using Held = std::optional<RenderUI::Session>;

Shot shotOf(const Held& session, const std::string& name) {
  for (const Shot& s : session->previews().shots())
    if (s.name == name) return s;
  ADD_FAILURE() << name;
  return Shot{};
}
PreviewData::Models modelsOf(const Held& session) { return PreviewData::makeModels(session->previews().context(), {}); }
bool drawn(const views::View& view) { return ViewRenderer::png(view, {940, 600}, false).has_value(); }
bool addsARule(SwitchingModel& switching) {
  const auto added = switching.addRule(ModifierKey::rightControl, PreviewData::dvorak, PreviewData::korean);
  return std::holds_alternative<SwitchingModel::EditResult::Added>(added.value);
}

struct KeptCase {
  const char* name;
  // Keeps something, lets the session go, uses what it kept; what it kept
  // goes as it returns.
  std::function<void(Held& session)> play;
};

const std::vector<KeptCase>& keptCases() {
  static const std::vector<KeptCase> cases = {
      {"AViewAlone",
       [](Held& session) {
         views::View view = shotOf(session, "rules").build().view;
         session.reset();
         EXPECT_TRUE(drawn(view));
       }},
      {"APicturesViewLetGoFirst",
       [](Held& session) {
         RenderUI::Picture picture = shotOf(session, "add-rule").build();
         picture.view = {};
         session.reset();
         EXPECT_TRUE(addsARule(*picture.models->switching));
       }},
      {"APicturesModelsLetGoFirst",
       [](Held& session) {
         RenderUI::Picture picture = shotOf(session, "onboarding-key").build();
         picture.models = nullptr;
         session.reset();
         views::ViewHost host({560, 460}, [view = picture.view] { return view; });
         EXPECT_FALSE(host.texts().empty());
       }},
      {"APictureAssignedOverAnother",
       [](Held& session) {
         RenderUI::Picture picture = shotOf(session, "general").build();
         picture = shotOf(session, "general").build();
         session.reset();
         EXPECT_TRUE(drawn(picture.view));
         picture = {};
       }},
      {"TheSwitchingModel",
       [](Held& session) {
         const auto switching = modelsOf(session).switching;
         session.reset();
         EXPECT_TRUE(addsARule(*switching));
       }},
      {"TheModules",
       [](Held& session) {
         const AppFeatureList modules = modelsOf(session).modules;
         session.reset();
         EXPECT_GT(panesOf(modules, panePartsOf(modules)).size(), 0u);
       }},
      {"TheStatusMenu",
       [](Held& session) {
         const auto menu = modelsOf(session).statusMenu;
         session.reset();
         EXPECT_EQ(menu->menuState().ruleLines.size(), 4u);
       }},
      {"TheOnboarding",
       [](Held& session) {
         const auto onboarding = PreviewData::onboarding(session->previews().context(), OnboardingStep::key).onboarding;
         session.reset();
         onboarding->setTrigger(ModifierKey::leftOption);
       }},
      {"AShotsBuilder",
       [](Held& session) {
         const Shot kept = shotOf(session, "diagnostics");
         session.reset();
         EXPECT_TRUE(drawn(kept.build().view));
       }},
      {"ADumpsBuilder",
       [](Held& session) {
         const RenderUI::MenuDump kept = session->previews().menuDumps().front();
         session.reset();
         EXPECT_EQ(kept.build().ruleLines.size(), 4u);
       }},
      {"APaneTableOverModelsLetGoAtOnce",
       [](Held& session) {
         const PaneTable table = PreviewData::panes(modelsOf(session));
         session.reset();
         for (const PaneRegistration& pane : table) EXPECT_TRUE(drawn(pane.make({}))) << toRaw(pane.pane);
       }},
      {"APanesViewKeptAfterItsModels",
       [](Held& session) {
         views::View view;
         {
           const PreviewData::Models m = modelsOf(session);
           view = PreviewData::panes(m).begin()->make({});
         }
         session.reset();
         EXPECT_TRUE(drawn(view));
       }},
      {"APanesViewKeptAfterItsModules",
       [](Held& session) {
         views::View view;
         {
           const AppFeatureList modules = modelsOf(session).modules;
           view = panesOf(modules, panePartsOf(modules)).begin()->make({});
         }
         session.reset();
         EXPECT_TRUE(drawn(view));
       }},
      {"AHostOverABuilderRebuiltOverTheNextPreview",
       [](Held& session) {
         const Shot kept = shotOf(session, "rules");
         views::ViewHost host(kept.size, [kept] { return kept.build().view; });
         host.rebuild();
         session.reset();
         host.rebuild();
         EXPECT_FALSE(host.texts().empty());
       }},
      {"AHostOverAPictureAssignedOver",
       [](Held& session) {
         RenderUI::Picture picture = shotOf(session, "general").build();
         views::ViewHost host({940, 600}, [&picture] { return picture.view; });
         EXPECT_FALSE(host.texts().empty());
         picture = shotOf(session, "general").build();
         host.rebuild();
         session.reset();
         host.rebuild();
         EXPECT_FALSE(host.texts().empty());
       }},
  };
  return cases;
}

class WhatThePreviewsHandOut : public ::testing::TestWithParam<KeptCase> {
 protected:
  const testing_support::TempHome home;
  const L10n::Override english{L10nLanguage::en};
};

TEST_P(WhatThePreviewsHandOut, OutlivesWhatMadeItInAnyOrder) {
  const testing_support::TempDir temporary;
  {
    Held session(std::in_place, temporary.path());
    GetParam().play(session);
  }
  EXPECT_TRUE(fs::is_empty(temporary.path())) << "the tool's folder is left";
}

INSTANTIATE_TEST_SUITE_P(RenderTool, WhatThePreviewsHandOut, ::testing::ValuesIn(keptCases()),
                         [](const ::testing::TestParamInfo<KeptCase>& kept) { return std::string(kept.param.name); });

}  // namespace
}  // namespace pommelbox
