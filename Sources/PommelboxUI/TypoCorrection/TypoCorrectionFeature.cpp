/*
 * Builds typo correction's object graph and hands it to one TypoCorrectionController. The
 * constructor wires the shared model box, the input-source watcher, the replacer, the secure-input
 * check, the field probe and the screen reader into a TypoCorrector. That corrector, its tap, the
 * permission callbacks, the language listing and the model loader then go to the controller.
 * create() adds the controller to the status menu, start() starts the front-app observer before
 * the controller, and retry and stop go straight to the controller.
 */
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "Platform/Foundation/Clock.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/InputSources/EnabledSourceListing.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/System/SecureInput.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/InputSourceWatcher.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/LiveTypingFieldProbe.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/ScreenTextReading.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Shared/FrontmostAppObserver.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingPane.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionControlling.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionSection.h"

namespace pommelbox {

namespace {

// The status menu's share of `controller`: no row, but the status item
// refreshes at its changes.
MenuPart menuPart(std::shared_ptr<TypoCorrectionControlling> controller) {
  // Only `observed` is filled: the status item follows the controller's changes but gets no row.
  return {.observed = {std::move(controller)}};
}

}  // namespace

TypoCorrectionFeature::TypoCorrectionFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  platform::DispatchQueue& main = os.mainQueue();
  const platform::UptimeClock uptime = os.uptimeClock();
  // The switching feature's catalog is shared by the watcher, the replacer and the language
  // listing, so all three see the same current source.
  const std::shared_ptr<InputSourceCatalog> catalog = services.feature<SwitchingFeature>().catalog();
  // The corrector and the controller share this box; the corrector reads `box->value` at each use,
  // so a model loaded later is picked up without any rewiring.
  auto box = std::make_shared<EnglishModelBox>();
  auto watcher = InputSourceWatcher::create([catalog] { return catalog->currentID(); }, uptime, 1.0,
                                            InputSourceWatcher::Changes{os.inputSources()->notificationCenter(), main});
  auto replacer = LiveTypoReplacer::create({
      .events = os.eventSystem(),
      .accessibility = os.accessibility(),
      .sources = catalog,
      .workspace = os.workspace(),
      .defaults = os.standardDefaults(),
      .mainQueue = &main,
      .clock = uptime,
  });
  auto secureInput = std::make_shared<SystemSecureInput>(os.eventSystem());
  auto fieldProbe = std::make_shared<LiveTypingFieldProbe>(services.focusedElement());
  auto screenReader = std::make_shared<LiveScreenTextReader>(services.focusedElement(), os.accessibility());
  auto corrector = TypoCorrector::create({
      .english = [box] { return box->value; },
      .replacer = replacer,
      .secureInputEnabled = [secureInput] { return secureInput->isEnabled(); },
      .currentInputSourceID =
          [watcher] {
            // A set id becomes a view into the watcher's own optional rather than a copy; an unset
            // one becomes none.
            const auto& id = watcher->current();
            return id ? std::optional<std::string_view>(*id) : std::nullopt;
          },
      .textFocused = [fieldProbe] { return fieldProbe->isTextEditingFocused(); },
      .screenText = [screenReader](int limit) { return screenReader->textBeforeCaret(limit); },
      .schedule = TypoCorrector::defaultSchedule(main),
      .clock = uptime,
  });
  // The corrector holds the replacer, so the replacer reaches back only weakly; once the corrector
  // is gone it reports 0.0.
  replacer->setLastKeyAt([weak = std::weak_ptr<TypoCorrector>(corrector)] {
    const auto c = weak.lock();
    return c ? c->lastKeyAt() : 0.0;
  });
  auto listing = std::make_shared<CatalogSourceListing>(catalog);
  const auto& permissions = services.permissions();
  const auto spellChecker = os.spellChecker();
  // No `loadQueue` is given, so the controller makes its own queue at the first model load and
  // hands the model back on `main`.
  controller_ = TypoCorrectionController::create({
      .tap = std::make_shared<TypoCorrectionTap>(corrector, os.eventSystem(), os.accessibility()),
      .corrector = corrector,
      .modelBox = box,
      .accessibilityGranted = [permissions] { return permissions->accessibilityGranted(); },
      .inputMonitoringGranted = [permissions] { return permissions->inputMonitoringGranted(); },
      .requestAccessibility = [permissions] { permissions->requestAccessibility(); },
      .requestInputMonitoring = [permissions] { permissions->requestInputMonitoring(); },
      .languages = [listing, spellChecker] { return LanguageCatalog::enabledLanguages(*listing, spellChecker); },
      .loadModel = [spellChecker] { return EnglishModel::systemModel(EnglishModel::systemWordListPath, spellChecker); },
      .mainQueue = &main,
      .settings = os.standardDefaults(),
  });
  frontmost_ = FrontmostAppObserver::create(os.workspace(), main);
  // Held weakly so the observer does not keep the controller alive; a change after the controller
  // is gone is dropped.
  frontmost_->onChange =
      [weak = std::weak_ptr<TypoCorrectionController>(controller_)](const std::optional<std::string>& bundleID) {
        if (const auto controller = weak.lock()) controller->frontmostAppChanged(bundleID);
      };
}

TypoCorrectionFeature::~TypoCorrectionFeature() = default;

std::shared_ptr<TypoCorrectionFeature> TypoCorrectionFeature::create(const FeatureServices& services) {
  // Built with `new` because the constructor is private; the menu part is added only once
  // `controller_` exists.
  auto feature = std::shared_ptr<TypoCorrectionFeature>(new TypoCorrectionFeature(services));
  services.statusMenu()->add(menuPart(feature->controller_));
  return feature;
}

void TypoCorrectionFeature::start() {
  frontmost_->start();
  controller_->start();
}

void TypoCorrectionFeature::retryIfPermitted() { controller_->retryIfNeeded(); }

void TypoCorrectionFeature::stop() { controller_->shutdown(); }

void TypoCorrectionFeature::addPaneParts(PaneParts& parts) const { addPaneParts(parts, controller_); }

void TypoCorrectionFeature::addPaneParts(PaneParts& parts, std::shared_ptr<TypoCorrectionControlling> controller) {
  // A null controller adds nothing to the pane.
  if (!controller) return;
  // The trailing `{controller}` lists what the pane follows, so the section redraws when the
  // controller announces a change.
  parts.fill(SwitchingPaneSlots::typoCorrection,
             [controller](const PrivacyPanes& privacy) {
               return platform::views::component<TypoCorrectionSection>(controller, privacy);
             },
             {controller});
}

}  // namespace pommelbox
