// A small menu-bar app for tests that run it as a real process: it launches
// as the product's app does (one copy per user when it has a bundle
// identifier), puts an item with a menu into the menu bar and tells on
// standard output what happens to it, one line per event:
//
//   launched                 the launch ended
//   another copy is running  it activated the running copy and quits
//   active                   it came to the front
//   url <url>                it was handed a URL
//   terminating              it is about to end
//
// Arguments: [--bundle <id>] [--runtime <folder>] [--host <program>].

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/StatusBar.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Views.h"

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

class MenuBuilder final : public platform::StatusMenuDelegate {
 public:
  void menuNeedsUpdate(platform::StatusMenu& menu) override {
    using platform::MenuTextRow;
    using platform::StatusMenuItem;
    ++openings_;
    menu.removeAllItems();

    auto header = StatusMenuItem::custom({[] { return platform::views::Text("Test App"); }, {200, 20}});
    header.text = MenuTextRow::header("Test App");
    menu.addItem(std::move(header));

    auto enabled = StatusMenuItem::titled("Enabled", [this](const StatusMenuItem&) { enabled_ = !enabled_; });
    enabled.checked = enabled_;
    enabled.text = MenuTextRow::check("Enabled", enabled_);
    menu.addItem(std::move(enabled));

    auto left = StatusMenuItem::titled("(⌃⌥←) Left");
    left.indentationLevel = 1;
    left.text = MenuTextRow::action("Left", "⌃⌥←");
    menu.addItem(std::move(left));

    menu.addItem(StatusMenuItem::separator());
    const std::string openings = "Openings: " + std::to_string(openings_);
    menu.addItem(StatusMenuItem::custom({[openings] { return platform::views::Text(openings); }, {200, 20}}));
    menu.addItem(StatusMenuItem::titled("Quit"));
  }

 private:
  int openings_ = 0;
  bool enabled_ = true;
};

class Delegate final : public platform::ApplicationDelegate {
 public:
  explicit Delegate(platform::PlatformServices& services) : services_(services) {}

  void applicationDidFinishLaunching() override {
    platform::Application& app = *services_.application();
    const auto workspace = services_.workspace();
    // One copy per user: the running one comes to the front instead.
    const platform::RunningApplication self = workspace->currentApplication();
    if (self.bundleIdentifier) {
      for (const auto& other : workspace->runningApplications(*self.bundleIdentifier)) {
        if (other.processIdentifier == self.processIdentifier) continue;
        other.activate();
        say("another copy is running");
        app.terminate();
        return;
      }
    }
    activeObserver_ = services_.notificationCenter()->addObserver(
        platform::Application::didBecomeActiveNotification, &app, [](const platform::Notification&) { say("active"); });
    item_ = services_.statusBar()->statusItem();
    item_->button().setTitle("Test");
    auto menu = std::make_shared<platform::StatusMenu>();
    menu->setDelegate(builder_);
    item_->setMenu(menu);
    say("launched");
  }

  void applicationOpenURLs(const std::vector<std::string>& urls) override {
    for (const std::string& url : urls) say("url " + url);
  }

  void applicationWillTerminate() override { say("terminating"); }

 private:
  platform::PlatformServices& services_;
  std::shared_ptr<MenuBuilder> builder_ = std::make_shared<MenuBuilder>();
  std::shared_ptr<platform::StatusItem> item_;
  platform::Subscription activeObserver_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::Application::holdSignalsAtStart();
  platform::PlatformServices::Options options{.ephemeralDefaults = true, .urlSchemes = {"pommelbox"}};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--bundle") options.bundleIdentifier = argv[i + 1];
    if (flag == "--runtime") options.runtimeFolder = argv[i + 1];
    if (flag == "--host") options.finderExtensionHost = argv[i + 1];
  }
  platform::PlatformServices services(options);
  services.bindMainThread();
  auto delegate = std::make_shared<Delegate>(services);
  platform::Application& app = *services.application();
  app.setDelegate(delegate);
  app.setActivationPolicy(platform::ActivationPolicy::accessory);
  return app.run();
}
