#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"

#include <optional>
#include <string_view>

#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/EnabledSourceListing.h"
#include "PommelboxCore/InputSourceCatalog.h"
#include "PommelboxCore/SecureInput.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/InputSourceWatcher.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/LiveTypingFieldProbe.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/ScreenTextReading.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Shared/FrontmostAppObserver.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/EngineFeature.h"
#include "PommelboxUI/Switching/SwitchingPane.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionSection.h"

namespace pommelbox {

TypoCorrectionFeature::TypoCorrectionFeature(const Context& context) {
  platform::DispatchQueue& main = *context.mainQueue;
  const auto& catalog = context.catalog;
  auto box = std::make_shared<EnglishModelBox>();
  auto watcher =
      InputSourceWatcher::create([catalog] { return catalog->currentID(); }, context.uptime, 1.0,
                                 InputSourceWatcher::Changes{context.inputSources->notificationCenter(), main});
  auto replacer = LiveTypoReplacer::create({
      .events = context.events,
      .accessibility = context.accessibility,
      .sources = catalog,
      .workspace = context.workspace,
      .defaults = context.defaults,
      .mainQueue = &main,
      .clock = context.uptime,
  });
  auto secureInput = std::make_shared<SystemSecureInput>(context.events);
  auto fieldProbe = std::make_shared<LiveTypingFieldProbe>(context.focusedElement);
  auto screenReader = std::make_shared<LiveScreenTextReader>(context.focusedElement, context.accessibility);
  auto corrector = TypoCorrector::create({
      .english = [box] { return box->value; },
      .replacer = replacer,
      .secureInputEnabled = [secureInput] { return secureInput->isEnabled(); },
      .currentInputSourceID =
          [watcher] {
            const auto& id = watcher->current();
            return id ? std::optional<std::string_view>(*id) : std::nullopt;
          },
      .textFocused = [fieldProbe] { return fieldProbe->isTextEditingFocused(); },
      .screenText = [screenReader](int limit) { return screenReader->textBeforeCaret(limit); },
      .schedule = TypoCorrector::defaultSchedule(main),
      .clock = context.uptime,
  });
  replacer->setLastKeyAt([weak = std::weak_ptr<TypoCorrector>(corrector)] {
    const auto c = weak.lock();
    return c ? c->lastKeyAt() : 0.0;
  });
  auto listing = std::make_shared<CatalogSourceListing>(catalog);
  const auto& permissions = context.permissions;
  const auto& spellChecker = context.spellChecker;
  controller_ = TypoCorrectionController::create({
      .tap = std::make_shared<TypoCorrectionTap>(corrector, context.events, context.accessibility),
      .corrector = corrector,
      .modelBox = box,
      .accessibilityGranted = [permissions] { return permissions->accessibilityGranted(); },
      .inputMonitoringGranted = [permissions] { return permissions->inputMonitoringGranted(); },
      .requestAccessibility = [permissions] { permissions->requestAccessibility(); },
      .requestInputMonitoring = [permissions] { permissions->requestInputMonitoring(); },
      .languages = [listing, spellChecker] { return LanguageCatalog::enabledLanguages(*listing, spellChecker); },
      .loadModel = [spellChecker] { return EnglishModel::systemModel(EnglishModel::systemWordListPath, spellChecker); },
      .mainQueue = &main,
      .settings = context.defaults,
  });
  frontmost_ = FrontmostAppObserver::create(context.workspace, main);
  frontmost_->onChange =
      [weak = std::weak_ptr<TypoCorrectionController>(controller_)](const std::optional<std::string>& bundleID) {
        if (const auto controller = weak.lock()) controller->frontmostAppChanged(bundleID);
      };
}

TypoCorrectionFeature::~TypoCorrectionFeature() = default;

std::shared_ptr<TypoCorrectionFeature> TypoCorrectionFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  auto feature = std::shared_ptr<TypoCorrectionFeature>(
      new TypoCorrectionFeature(Context{.events = os.eventSystem(),
                                        .accessibility = os.accessibility(),
                                        .workspace = os.workspace(),
                                        .inputSources = os.inputSources(),
                                        .spellChecker = os.spellChecker(),
                                        .defaults = os.standardDefaults(),
                                        .mainQueue = &os.mainQueue(),
                                        .uptime = os.uptimeClock(),
                                        .catalog = services.feature<EngineFeature>().catalog(),
                                        .permissions = services.permissions(),
                                        .focusedElement = services.focusedElement()}));
  services.statusMenu()->add(menuPart(feature->controller_));
  return feature;
}

MenuPart TypoCorrectionFeature::menuPart(std::shared_ptr<TypoCorrectionControlling> controller) {
  return {.observed = {std::move(controller)}};
}

void TypoCorrectionFeature::start() {
  frontmost_->start();
  controller_->start();
}

void TypoCorrectionFeature::retryIfPermitted() { controller_->retryIfNeeded(); }

void TypoCorrectionFeature::stop() { controller_->shutdown(); }

void TypoCorrectionFeature::addPaneParts(PaneParts& parts) const { addPaneParts(parts, controller_); }

void TypoCorrectionFeature::addPaneParts(PaneParts& parts, std::shared_ptr<TypoCorrectionControlling> controller) {
  parts.add<SwitchingPaneContent>([controller](SwitchingPaneContent& c) {
    if (controller) c.typoCorrection = platform::views::component<TypoCorrectionSection>(controller, c.privacyPanes);
  });
  parts.add<SettingsWindowController::Dependencies>(
      [controller](SettingsWindowController::Dependencies& window) { window.observed.push_back(controller); });
}

}  // namespace pommelbox
