/*
 * Builds a full set of drawer models for one test in a fixed order. It writes a tree of three
 * one-byte files, then creates the search service and the recent-files model. Next come the search
 * view, the clipboard history and favorites, the watcher and the clipboard view. After them come
 * the memo store and memo view, and last the tabs model over search, clipboard and memos. The
 * recent-files model and the search view share one RecordingOpener, so a test reads every open or
 * reveal from opener->calls. Search service work stays on serviceQueue until a test runs it, and
 * delayed clipboard and memo work waits on the main queue until the test runs the main run loop
 * past its delay.
 */
#pragma once
// The drawer's five models over a simulated machine: recent items from two
// folders of a temporary tree, a file search over the tree (on, its index
// in service, or off), the clipboard with its stores and the memos. Scans
// and searches run at once on the test's thread; what they publish waits for
// the main queue, as in the app.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/MemoStore.h"
#include "PommelboxUI/Drawer/DrawerTabsModel.h"
#include "PommelboxUI/Drawer/DrawerViewModel.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Search/FileOpening.h"
#include "PommelboxUI/Search/SearchFakes.h"
#include "PommelboxUI/Search/SearchViewModel.h"
#include "Support/ManualQueue.h"
#include "Support/TempDir.h"

namespace pommelbox::drawer_fixture {

// What the drawer opened and revealed, in order.
struct RecordingOpener final : FileOpening {
  void open(const std::string& path) override { calls.push_back("open " + path); }
  void reveal(const std::string& path) override { calls.push_back("reveal " + path); }
  // Each entry is the verb, one space, then the path, so a test can compare whole calls or match
  // on the prefix.
  std::vector<std::string> calls;
};

struct DrawerModels {
  // ready builds the service from a fake index snapshot over the tree. off builds one from
  // ephemeral settings with fake access and events and its own snapshot file.
  enum class Search { ready, off };

  // Tests build expected paths from root, such as the chosen-root check in the pane tests, so
  // every model here is given paths built from this one string.
  DrawerModels(platform::PlatformServices& services, const testing_support::TempDir& dir, Search searchState,
               std::function<double()> now)
      : root(std::filesystem::weakly_canonical(dir.path()).string() + "/tree") {
    namespace fs = std::filesystem;
    // create_directories also makes root itself and does not fail when the folders already exist,
    // so a second DrawerModels over the same TempDir reuses the tree.
    fs::create_directories(root + "/Downloads");
    fs::create_directories(root + "/Desktop");
    // Two names in Downloads contain report, so a search for report finds two files. Each file
    // holds one byte, and the temporary stream closes the file at the end of the statement.
    for (const char* name : {"/Downloads/report.pdf", "/Downloads/report-final.pdf", "/Desktop/notes.md"})
      std::ofstream(root + name) << "x";
    platform::DispatchQueue& main = services.mainQueue();
    // Captures the queue by reference, so services must outlive these models. Jobs posted here run
    // only when the test runs the main run loop.
    const auto onMain = [&main](std::function<void()> job) { main.async(std::move(job)); };
    // Runs work at once on the calling thread, in place of a background queue.
    const auto atOnce = [](std::function<void()> job) { job(); };

    service = searchState == Search::ready
                  ? search_fakes::readyService(root, dir.file("search-index.snap"), serviceQueue)
                  : SearchService::create(SearchSettings::ephemeral(), std::make_shared<search_fakes::FakeAccess>(),
                                          std::make_shared<search_fakes::FakeEvents>(), dir.file("off.snap"), {},
                                          serviceQueue.scheduler(), serviceQueue.scheduler());
    files = DrawerViewModel::create({{root + "/Downloads", root + "/Desktop"}, 20}, opener, atOnce, onMain);
    this->search = SearchViewModel::create({.service = service,
                                            .opener = opener,
                                            .pasteboard = services.pasteboard(),
                                            .background = atOnce,
                                            .deliver = onMain,
                                            .mainQueue = &main});
    // 7 * 86400.0 is seven days in seconds, 604800. now stamps each entry with the test's clock.
    history = ClipboardHistoryStore::create(dir.file(ClipboardHistoryStore::fileName), 7 * 86400.0, 300,
                                            ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, now);
    favorites = std::make_shared<ClipboardFavoritesStore>(dir.file(ClipboardFavoritesStore::fileName), now);
    watcher =
        ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(services.pasteboard(), services.workspace()),
                                 history, settings, services.mainRunLoop());
    // Delays go through the main queue's asyncAfter, so delayed clipboard work fires only once the
    // test's run loop reaches its time.
    clipboard = ClipboardViewModel::create(
        history, watcher, settings, favorites,
        [&main](double delay, std::function<void()> work) { main.asyncAfter(delay, std::move(work)); });
    memoStore = std::make_shared<MemoStore>(dir.file(MemoStore::fileName), now);
    // Memo work is a WorkItem on the same queue; the panel tests show hide() writing a memo whose
    // delayed save has not yet run.
    memos = MemosViewModel::create(
        memoStore, [&main](double delay, std::shared_ptr<platform::WorkItem> item) { main.asyncAfter(delay, item); });
    // The tabs model gets search, clipboard and memos but not files; its ephemeral defaults keep a
    // chosen tab from carrying into another test.
    tabs = DrawerTabsModel::create(tabDefaults, this->search, clipboard, memos);
  }

  // Hands out the same shared pointers, so a panel built from content() drives the very models the
  // test inspects.
  DrawerContent content() const { return {files, search, tabs, clipboard, memos}; }

  std::string root;
  // The service's scheduled work stays queued here until a test calls runAll.
  testing_support::ManualQueue serviceQueue;
  std::shared_ptr<SearchService> service;
  // Default member initializers run before the constructor body, so opener, settings and
  // tabDefaults already exist when the body passes them on.
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  std::shared_ptr<NotesSettings> settings = NotesSettings::ephemeral();
  // Where the tab shown is remembered.
  std::shared_ptr<platform::DefaultsDomain> tabDefaults = platform::DefaultsDomain::ephemeral();
  std::shared_ptr<DrawerViewModel> files;
  std::shared_ptr<SearchViewModel> search;
  std::shared_ptr<ClipboardHistoryStore> history;
  std::shared_ptr<ClipboardFavoritesStore> favorites;
  std::shared_ptr<ClipboardWatcher> watcher;
  std::shared_ptr<ClipboardViewModel> clipboard;
  std::shared_ptr<MemoStore> memoStore;
  std::shared_ptr<MemosViewModel> memos;
  std::shared_ptr<DrawerTabsModel> tabs;
};

}  // namespace pommelbox::drawer_fixture
