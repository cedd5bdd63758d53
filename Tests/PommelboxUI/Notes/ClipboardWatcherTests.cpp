#include "PommelboxUI/Notes/ClipboardWatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxUI/Notes/ClipboardWatcherControl.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using platform::Pasteboard;
using platform::RunningApplication;
using Strings = std::vector<std::string>;

// The live source over the stand-in pasteboard, counting what is asked of it.
class CountingSource final : public ClipboardSource {
 public:
  CountingSource(std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<platform::Workspace> workspace)
      : live_(std::move(pasteboard), std::move(workspace)) {}

  std::int64_t changeCount() const override {
    ++countReads;
    return live_.changeCount();
  }
  std::vector<std::string> types() const override {
    ++otherReads;
    return live_.types();
  }
  std::optional<std::string> readString() const override {
    ++otherReads;
    return live_.readString();
  }
  FrontmostApp frontmostApp() const override {
    ++otherReads;
    return live_.frontmostApp();
  }
  std::int64_t write(const std::string& text) override { return live_.write(text); }

  mutable int countReads = 0;
  mutable int otherReads = 0;

 private:
  LiveClipboardSource live_;
};

class ClipboardWatcherTest : public ::testing::Test {
 protected:
  ClipboardWatcherTest() {
    settings->setClipboardEnabled(true);
    frontmost(RunningApplication{"com.example.editor", "Editor"});
  }

  std::shared_ptr<ClipboardWatcher> makeWatcher() { return ClipboardWatcher::create(source, store, settings, loop); }
  void frontmost(std::optional<RunningApplication> app) { controlOf(*workspace).setFrontmostApplication(app); }
  void copy(const std::string& text) { controlOf(*pasteboard).copyString(text); }
  Strings texts() const {
    Strings result;
    for (const ClipboardEntry& e : store->entries()) result.push_back(e.text);
    return result;
  }
  // At least one pass of a running timer, whatever the rounding of its grid.
  void tick() { loop.runUntil(loop.now() + ClipboardWatcher::pollInterval * 1.25); }

  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  testing_support::TempDir dir;
  std::shared_ptr<Pasteboard> pasteboard = std::make_shared<Pasteboard>();
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  std::shared_ptr<CountingSource> source = std::make_shared<CountingSource>(pasteboard, workspace);
  std::shared_ptr<ClipboardHistoryStore> store =
      ClipboardHistoryStore::create(dir.file(ClipboardHistoryStore::fileName), 7 * 86400.0, 300,
                                    ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, [] { return 1.8e9; });
  std::shared_ptr<NotesSettings> settings = NotesSettings::ephemeral();
};

TEST_F(ClipboardWatcherTest, OnlyCopiesMadeAfterStartingAreRecorded) {
  auto watcher = makeWatcher();
  copy("before start");
  watcher->poll();  // not running yet
  EXPECT_FALSE(watcher->isRunning());

  watcher->refresh();
  EXPECT_TRUE(watcher->isRunning());
  watcher->poll();
  EXPECT_TRUE(texts().empty());

  copy("  first copy\n");
  watcher->poll();
  ASSERT_EQ(texts(), (Strings{"  first copy\n"}));  // as read, not trimmed
  EXPECT_EQ(store->entries()[0].sourceApp, "Editor");

  frontmost(std::nullopt);
  copy("from nowhere");
  watcher->poll();
  watcher->poll();  // the same change is examined once
  ASSERT_EQ(texts(), (Strings{"from nowhere", "  first copy\n"}));
  EXPECT_EQ(store->entries()[0].sourceApp, std::nullopt);
}

TEST_F(ClipboardWatcherTest, PolicyReasonsSkipTheChangeForGood) {
  struct Case {
    std::vector<Pasteboard::Representation> content;
    std::optional<std::string> frontBundle;
    bool recorded;
  };
  const std::string limit(204800, 'x');
  const std::string concealed = "org.nspasteboard.ConcealedType";
  const Case cases[] = {
      {{{Pasteboard::typeString, "password"}, {concealed, ""}}, "com.example.editor", false},
      {{{"org.nspasteboard.TransientType", ""}, {Pasteboard::typeString, "t"}}, "com.example.editor", false},
      {{{Pasteboard::typeString, "vault"}}, "com.bitwarden.desktop", false},
      {{{"public.png", "\x89PNG"}}, "com.example.editor", false},
      {{}, "com.example.editor", false},
      {{{Pasteboard::typeString, " \n\t \r\n"}}, "com.example.editor", false},
      {{{Pasteboard::typeString, limit + "x"}}, "com.example.editor", false},
      {{{Pasteboard::typeString, limit}}, "com.example.editor", true},
      {{{"public.html", "<i>x</i>"}, {Pasteboard::typeString, "x"}}, "com.example.Bitwarden", true},
  };
  auto watcher = makeWatcher();
  watcher->refresh();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    const size_t before = store->entries().size();
    frontmost(RunningApplication{c.frontBundle, "App"});
    controlOf(*pasteboard).copy(c.content);
    watcher->poll();
    // Bringing another app forward does not make a skipped change eligible.
    frontmost(RunningApplication{"com.example.editor", "Editor"});
    watcher->poll();
    EXPECT_EQ(store->entries().size(), before + (c.recorded ? 1 : 0));
    EXPECT_EQ(watcher->access(), ClipboardAccess::allowed);
  }
  EXPECT_EQ(texts(), (Strings{"x", limit}));
}

TEST_F(ClipboardWatcherTest, TheUsersOwnExclusionsAreHonoured) {
  settings->addExcludedApp("com.example.editor");
  auto watcher = makeWatcher();
  watcher->refresh();
  copy("draft");
  watcher->poll();
  EXPECT_TRUE(texts().empty());
  settings->removeExcludedApp("com.example.editor");
  copy("draft");
  watcher->poll();
  EXPECT_EQ(texts(), (Strings{"draft"}));
}

TEST_F(ClipboardWatcherTest, ARefusedReadDeniesAccessUntilTheNextSuccessfulRead) {
  auto watcher = makeWatcher();
  std::vector<ClipboardAccess> announced;
  auto token = watcher->observeAccess([&](const ClipboardAccess& a) { announced.push_back(a); },
                                      {.dropDuplicates = false, .queue = nullptr});
  watcher->refresh();

  controlOf(*pasteboard).setReadingRefused(true);
  copy("hidden");
  watcher->poll();
  EXPECT_EQ(watcher->access(), ClipboardAccess::denied);
  copy("hidden again");
  watcher->poll();
  EXPECT_TRUE(texts().empty());

  // Stopping leaves the state as it is.
  watcher->stop();
  EXPECT_EQ(watcher->access(), ClipboardAccess::denied);
  watcher->refresh();

  controlOf(*pasteboard).setReadingRefused(false);
  copy("visible");
  watcher->poll();
  EXPECT_EQ(watcher->access(), ClipboardAccess::allowed);
  EXPECT_EQ(texts(), (Strings{"visible"}));
  copy("visible too");
  watcher->poll();
  // Every assignment is announced, also one that repeats the value.
  EXPECT_EQ(announced, (std::vector<ClipboardAccess>{ClipboardAccess::denied, ClipboardAccess::denied,
                                                     ClipboardAccess::allowed, ClipboardAccess::allowed}));
}

TEST_F(ClipboardWatcherTest, ACopyDuringTheReadIsLeftForTheNextPass) {
  auto watcher = makeWatcher();
  watcher->refresh();
  copy("old");
  bool copied = false;
  controlOf(*pasteboard).setOnRead([&] {
    if (!std::exchange(copied, true)) copy("newer");
  });
  watcher->poll();
  EXPECT_TRUE(texts().empty());
  controlOf(*pasteboard).setOnRead(nullptr);
  watcher->poll();
  EXPECT_EQ(texts(), (Strings{"newer"}));
}

TEST_F(ClipboardWatcherTest, RestoredTextIsNotRecordedButOtherWritesOfTheAppAre) {
  auto watcher = makeWatcher();
  watcher->refresh();
  watcher->restore("from history");
  EXPECT_EQ(pasteboard->stringForType(Pasteboard::typeString), "from history");
  watcher->poll();
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(watcher->access(), ClipboardAccess::allowed);

  // A path copied from the search results goes through the pasteboard directly.
  pasteboard->clearContents();
  pasteboard->setString("/Users/me/report.pdf", Pasteboard::typeString);
  watcher->poll();
  EXPECT_EQ(texts(), (Strings{"/Users/me/report.pdf"}));

  // Restoring while stopped must not hide the next real copy after a start.
  watcher->stop();
  watcher->restore("again");
  watcher->refresh();
  copy("later");
  watcher->poll();
  EXPECT_EQ(texts(), (Strings{"later", "/Users/me/report.pdf"}));
}

TEST_F(ClipboardWatcherTest, WhatIsCopiedDuringAPauseIsNeverRecorded) {
  auto watcher = makeWatcher();
  watcher->refresh();
  settings->setClipboardPaused(true);  // refresh() not called yet
  copy("while paused");
  watcher->poll();
  EXPECT_TRUE(watcher->isRunning());
  settings->setClipboardPaused(false);
  watcher->poll();
  EXPECT_TRUE(texts().empty());

  settings->setClipboardPaused(true);
  watcher->refresh();
  EXPECT_FALSE(watcher->isRunning());
  copy("paused and stopped");
  settings->setClipboardPaused(false);
  watcher->refresh();
  watcher->poll();
  EXPECT_TRUE(texts().empty());
  copy("resumed");
  watcher->poll();
  EXPECT_EQ(texts(), (Strings{"resumed"}));

  settings->setClipboardEnabled(false);
  watcher->refresh();
  EXPECT_FALSE(watcher->isRunning());
}

TEST_F(ClipboardWatcherTest, AnUnchangedCountCostsOneReadPerPass) {
  auto watcher = makeWatcher();
  watcher->refresh();
  source->countReads = 0;
  for (int i = 0; i < 5; ++i) watcher->poll();
  EXPECT_EQ(source->countReads, 5);
  EXPECT_EQ(source->otherReads, 0);
}

TEST_F(ClipboardWatcherTest, TheTimerPollsOnTheRunLoop) {
  auto watcher = makeWatcher();
  watcher->refresh();
  const std::shared_ptr<platform::Timer> timer = controlOf(*watcher).timer();
  ASSERT_TRUE(timer);
  watcher->refresh();
  EXPECT_EQ(controlOf(*watcher).timer(), timer);  // one timer, however often refreshed
  EXPECT_TRUE(timer->repeats());
  EXPECT_EQ(timer->interval(), 0.4);

  const double start = loop.now();
  copy("ticked");
  loop.runUntil(start + 0.5);
  EXPECT_EQ(texts(), (Strings{"ticked"}));
  source->countReads = 0;
  loop.runUntil(start + 1.3);
  EXPECT_EQ(source->countReads, 2);  // passes at 0.8 and 1.2 s

  watcher->stop();
  watcher->stop();
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(controlOf(*watcher).timer(), nullptr);
  copy("after stop");
  tick();
  EXPECT_EQ(texts(), (Strings{"ticked"}));
}

TEST_F(ClipboardWatcherTest, AGoneWatcherLeavesNoTimerBehind) {
  auto watcher = makeWatcher();
  watcher->refresh();
  const std::shared_ptr<platform::Timer> timer = controlOf(*watcher).timer();
  watcher.reset();
  EXPECT_FALSE(timer->isValid());
  copy("nobody listens");
  tick();
  EXPECT_TRUE(texts().empty());
}

}  // namespace
}  // namespace pommelbox
