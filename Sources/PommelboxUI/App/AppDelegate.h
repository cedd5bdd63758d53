#pragma once
// The application delegate: the app's composition root. Its launch handler
// is the one place that builds the app's services, stores and controllers
// and wires them together, in a fixed order; the panes, menus and windows
// get the AppModel and reach the controllers through it. While the app runs
// the delegate forwards the system's events, input-source changes and the
// application in front to the model, retries what waits for a permission,
// saves the search snapshot, follows the search and notes settings, hands
// the Finder extension's URLs to their handler, and at the end shuts the
// services down in order.
//
// As the one composition root it alone, besides main, sees the program's
// platform services; it must not outlive them.
//
// Main thread only. Every callback it installs holds its target weakly.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {
class DispatchQueue;
class PlatformServices;
class Timer;
}  // namespace platform

namespace pommelbox {

class AppModel;
class CatSettings;
class ClipboardFavoritesStore;
class ClipboardHistoryStore;
class ClipboardViewModel;
class ClipboardWatcher;
class ConnectionEventSource;
class ConnectionHistoryRecorder;
class EngineCoordinator;
class FinderRequestHandling;
class FocusedElementReader;
class FrontmostAppObserver;
class FunctionKeysSetting;
class InputMethodController;
class InputSourceCatalog;
class LiveInputSourceDirectory;
class MemoStore;
class MemosViewModel;
class MouseButtonsSetting;
class NotesSettings;
class OnboardingWindowController;
class ProController;
class SearchService;
class SearchSettings;
class SettingsWindowController;
class StatusItemController;
class SystemEventObserver;
class TypoCorrectionController;
class UpdateChecking;
class UpdateController;
class WhatsNewController;
class WhatsNewWindowController;
class WindowsKeysController;
class WorkspaceSettingsOpener;

class AppDelegate final : public platform::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr double searchSaveInterval = 600;
  static constexpr double updateCheckInterval = 21600;
  // The What's New window opens this long after the launch.
  static constexpr double whatsNewDelay = 1.0;
  static constexpr double permissionRetryInterval = 2;
  // The engine's longest modifier tap, in seconds.
  static constexpr double tapMaximum = 0.5;

  // What the app knows of itself and its environment when it starts.
  struct Launch {
    // "CFBundleShortVersionString" of the app's Info.plist; "dev" without.
    std::string appVersion = "dev";
    // None: no check for another running copy.
    std::optional<std::string> bundleIdentifier;
    // The rule file named by "POMMELBOX_CONFIG", as set; none or empty: the
    // default one.
    std::optional<std::string> configOverride;
    // Who carries out the Finder extension's requests; none: their URLs are
    // ignored.
    std::shared_ptr<FinderRequestHandling> finderRequests;
    // Where updates are looked for; none: the maker's feed, over the
    // program's HTTP transport.
    std::shared_ptr<UpdateChecking> updateChecker;
  };

  // Builds the three observers, unstarted and without callbacks; nothing
  // else until the launch.
  AppDelegate(platform::PlatformServices& services, Launch launch);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The rule file: `configOverride` verbatim when it is set and not empty,
  // else the rule store's default location.
  static std::string configPath(const std::optional<std::string>& configOverride);

  // ApplicationDelegate.
  void applicationDidFinishLaunching() override;
  void applicationOpenURLs(const std::vector<std::string>& urls) override;
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
  void applicationWillTerminate() override;

  // What the launch built; null before it, and after an early exit.
  const std::shared_ptr<AppModel>& model() const { return model_; }
  const std::shared_ptr<EngineCoordinator>& engine() const { return engine_; }
  const std::shared_ptr<StatusItemController>& statusController() const { return statusController_; }
  const std::shared_ptr<SearchService>& search() const { return search_; }
  const std::shared_ptr<ClipboardHistoryStore>& clipboardStore() const { return clipboardStore_; }
  const std::shared_ptr<ClipboardWatcher>& clipboardWatcher() const { return clipboardWatcher_; }
  const std::shared_ptr<MemosViewModel>& memosViewModel() const { return memosViewModel_; }
  const std::shared_ptr<platform::Timer>& searchTimer() const { return searchTimer_; }
  const std::shared_ptr<platform::Timer>& retryTimer() const { return retryTimer_; }
  const std::shared_ptr<UpdateController>& updates() const { return updates_; }
  const std::shared_ptr<platform::Timer>& updateTimer() const { return updateTimer_; }
  const std::shared_ptr<WhatsNewWindowController>& whatsNewWindow() const { return whatsNewWindow_; }
  const std::shared_ptr<SettingsWindowController>& settingsWindow() const { return settingsWindow_; }
  const std::shared_ptr<OnboardingWindowController>& onboardingWindow() const { return onboardingWindow_; }
  const std::shared_ptr<WindowsKeysController>& windowsKeys() const { return windowsKeys_; }
  const std::shared_ptr<TypoCorrectionController>& typoCorrection() const { return typoCorrection_; }
  const std::shared_ptr<InputMethodController>& inputMethod() const { return inputMethod_; }
  const std::shared_ptr<FunctionKeysSetting>& functionKeys() const { return functionKeys_; }
  const std::shared_ptr<MouseButtonsSetting>& mouseButtons() const { return mouseButtons_; }

 private:
  // True when another copy of the app runs: it was asked to come forward.
  bool activateExistingInstance();
  void buildEngine();
  void buildWindowsKeys();
  void buildTypoCorrection();
  void buildInputMethod();
  void buildKeyboardSettings();
  void buildSearch();
  void buildNotes();
  void buildConnectionHistory();
  void buildModel();
  void buildUpdates();
  void buildWindows();
  void openWindowsAtLaunch();
  void buildWhatsNew();
  void showWhatsNewAtLaunch();
  void observeTheSystem();
  void startFeatures();
  void permissionRetry();
  void dispatch(const std::string& url);

  platform::PlatformServices& services_;
  Launch launch_;

  std::shared_ptr<EngineCoordinator> engine_;
  std::shared_ptr<InputSourceCatalog> catalog_;
  std::shared_ptr<WorkspaceSettingsOpener> settingsOpener_;
  // The one reader of the focused element, for the Windows keys' probes and
  // typo correction's probe and screen-text reader.
  std::shared_ptr<FocusedElementReader> focusedElement_;
  std::shared_ptr<WindowsKeysController> windowsKeys_;
  std::shared_ptr<TypoCorrectionController> typoCorrection_;
  std::shared_ptr<InputMethodController> inputMethod_;
  std::shared_ptr<FunctionKeysSetting> functionKeys_;
  std::shared_ptr<MouseButtonsSetting> mouseButtons_;
  std::shared_ptr<ProController> pro_;
  std::shared_ptr<CatSettings> catSettings_;
  std::shared_ptr<SearchService> search_;
  std::shared_ptr<SearchSettings> searchSettings_;
  platform::Subscription searchObserver_;
  std::shared_ptr<platform::Timer> searchTimer_;
  std::shared_ptr<NotesSettings> notesSettings_;
  std::shared_ptr<platform::DispatchQueue> clipboardQueue_;
  std::shared_ptr<ClipboardHistoryStore> clipboardStore_;
  std::shared_ptr<ClipboardWatcher> clipboardWatcher_;
  std::shared_ptr<ClipboardViewModel> clipboardViewModel_;
  std::shared_ptr<MemosViewModel> memosViewModel_;
  std::shared_ptr<MemoStore> memoStore_;
  std::shared_ptr<ClipboardFavoritesStore> favoritesStore_;
  platform::Subscription notesObserver_;
  std::shared_ptr<ConnectionHistoryRecorder> connectionHistory_;
  std::vector<std::unique_ptr<ConnectionEventSource>> connectionSources_;
  std::shared_ptr<AppModel> model_;
  std::shared_ptr<StatusItemController> statusController_;
  std::shared_ptr<SystemEventObserver> systemObserver_;
  std::shared_ptr<LiveInputSourceDirectory> directory_;
  std::shared_ptr<FrontmostAppObserver> frontmostObserver_;
  std::shared_ptr<platform::Timer> retryTimer_;
  std::shared_ptr<UpdateController> updates_;
  std::shared_ptr<SettingsWindowController> settingsWindow_;
  std::shared_ptr<OnboardingWindowController> onboardingWindow_;
  std::shared_ptr<platform::Timer> updateTimer_;
  std::shared_ptr<WhatsNewController> whatsNew_;
  std::shared_ptr<WhatsNewWindowController> whatsNewWindow_;
};

}  // namespace pommelbox
