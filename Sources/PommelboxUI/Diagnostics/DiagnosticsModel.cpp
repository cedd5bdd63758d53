/*
 * Implements the diagnostics model. create checks the dependencies, builds the model and
 * subscribes it to the switching model; the constructor points the recorder's change callback at
 * the feed's revision counter. Showing the pane resets the probe, the save and copy state and the
 * app scan, then starts recording. The probe, the warnings and the report are computed afresh from
 * the recorder's entries and the rules at each call. The three delivery actions each build the
 * report anew.
 */
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Iso8601.h"
#include "Platform/Foundation/Log.h"
#include "PommelboxCore/Diagnostics/BugReportMail.h"
#include "PommelboxCore/Diagnostics/ReportBuilder.h"
#include "PommelboxCore/Diagnostics/RunningAppsProviding.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/Diagnostics/ReportDelivering.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

namespace {

const platform::Logger& diagnosticsLog() {
  // A function-local static, so the logger is built once, on first use.
  static const platform::Logger logger{"net.pommelfield.pommelbox", "diagnostics"};
  return logger;
}

// "2024-03-05T14:07:09+09:00"; "Z" for UTC. An unknown zone writes UTC.
std::string internetDate(double date, const std::string& timeZone) {
  // utcOffset gives no value for an unknown zone; the fallback offset 0 is written as "Z".
  return platform::iso8601::format(date,
                                   {.utcOffsetSeconds = platform::iso8601::utcOffset(date, timeZone).value_or(0)});
}

// "yyyyMMdd-HHmmss" in the Gregorian calendar, whatever the user's locale
// and calendar.
std::string fileDate(double date, const std::string& timeZone) {
  // A failed conversion falls back to a default-built Components. For 5 March 2024 at 14:07:09 the
  // text is "20240305-140709", which is 15 characters plus the terminator, well inside the 32-byte
  // buffer.
  const auto c = platform::Calendar::gregorian(timeZone).components(date).value_or(platform::Calendar::Components{});
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return text;
}

}  // namespace

std::shared_ptr<DiagnosticsModel> DiagnosticsModel::create(Dependencies dependencies) {
  const Dependencies& d = dependencies;
  // Every check runs before the model exists, so a model that create returns has all five
  // collaborators and both clocks.
  if (!d.switching || !d.recorder || !d.runningApps || !d.reportDelivery || !d.permissions)
    throw std::invalid_argument(
        "DiagnosticsModel needs the switching model, a recorder, the running apps, a report delivery and the "
        "permissions");
  if (!d.environment.uptime || !d.environment.date)
    throw std::invalid_argument("DiagnosticsModel needs the environment's clocks");
  // The passkey keeps construction inside create, so every model gets the switching relay
  // installed below.
  auto model = std::make_shared<DiagnosticsModel>(platform::Passkey<DiagnosticsModel>{}, std::move(dependencies));
  // Synchronous, like the status menu's relays: the probe and the report
  // read the rules and the engine's state.
  model->switchingChanges_ = model->switching_->objectWillChange().subscribe(
      [weak = std::weak_ptr<DiagnosticsModel>(model)] {
        // The weak capture keeps the switching model's subscription from holding this model alive.
        if (const auto m = weak.lock()) m->objectWillChange().send();
      },
      nullptr);
  return model;
}

DiagnosticsModel::DiagnosticsModel(platform::Passkey<DiagnosticsModel>, Dependencies d)
    : switching_(std::move(d.switching)),
      recorder_(std::move(d.recorder)),
      feed_(std::make_shared<DiagnosticsFeed>()),
      runningApps_(std::move(d.runningApps)),
      reportDelivery_(std::move(d.reportDelivery)),
      permissions_(std::move(d.permissions)),
      environment_(std::move(d.environment)),
      appVersion_(std::move(d.appVersion)) {
  // Each recorder change raises the revision by one. The weak capture makes a change after the
  // feed is gone do nothing.
  recorder_->onChange = [feed = std::weak_ptr<DiagnosticsFeed>(feed_)] {
    if (auto f = feed.lock()) f->revision.set(f->revision.get() + 1);
  };
}

// The recorder's callback is cleared so that the engine's recorder no longer calls into this model
// once it is gone.
DiagnosticsModel::~DiagnosticsModel() {
  // The recorder outlives the model: the engine holds it too.
  recorder_->onChange = nullptr;
}

void DiagnosticsModel::setDiagnosticsVisible(bool visible) {
  // Nothing happens when the request matches the recorder's state. Hiding only stops recording and
  // keeps the probe start, the saved path and the copied flag.
  if (visible == recorder_->isRecording()) return;
  if (!visible) {
    recorder_->stopRecording();
    return;
  }
  recorder_->startRecording();
  probeStart_.reset();
  lastSavedReport_.set(std::nullopt);
  reportCopied_.set(false);
  // The running apps are scanned once, when recording starts; apps launched later are not listed
  // until the next start.
  detectedApps_.set(ProcessScanner::detect(runningApps_->runningBundleIDs(), KnownApps::all()));
}

std::optional<ModifierKey> DiagnosticsModel::probeTrigger() const {
  // Rules are checked in the switching model's order, so the first enabled modifier-tap rule wins.
  for (const Rule& rule : switching_->rules())
    if (rule.enabled && rule.trigger.isModifierTap()) return *rule.trigger.tapKey();
  return std::nullopt;
}

void DiagnosticsModel::startProbe() {
  // Without a trigger the probe does not start and probeStart_ keeps its earlier value.
  if (!probeTrigger()) return;
  // probeResult compares this uptime reading with each entry's time, so both must come from the
  // same clock.
  probeStart_ = environment_.uptime();
  // The revision rises even though nothing was recorded, so the pane redraws to show the waiting
  // state at once.
  feed_->revision.set(feed_->revision.get() + 1);
}

std::optional<ProbeResult> DiagnosticsModel::probeResult() const {
  const auto trigger = probeTrigger();
  // There is no result before the first start after recording began, because
  // setDiagnosticsVisible(true) clears probeStart_.
  if (!trigger || !probeStart_) return std::nullopt;
  std::vector<DiagnosticEntry> since;
  for (const DiagnosticEntry& entry : recorder_->entries())
    if (entry.time >= *probeStart_) since.push_back(entry);
  return ConflictAnalyzer::probe(since, *trigger);
}

std::vector<ConflictWarning> DiagnosticsModel::diagnosticWarnings() const {
  std::optional<ProbePair> probe;
  const auto trigger = probeTrigger();
  const auto result = probeResult();
  // The probe joins the warnings only when both the trigger and a result exist.
  if (trigger && result) probe = ProbePair{*trigger, *result};
  return ConflictAnalyzer::warnings(recorder_->entries(), probe);
}

std::string DiagnosticsModel::buildReport() const {
  ReportInput input;
  for (const Rule& rule : switching_->rules())
    input.rules.push_back({rule.enabled, rule.trigger, rule.action.sourceA.sourceId, rule.action.sourceB.sourceId});
  // The clock is read here, each time the report is built.
  input.generatedAt = internetDate(environment_.date(), environment_.timeZone);
  input.appVersion = appVersion_;
  input.macOSVersion = environment_.macOSVersion;
  input.architecture = environment_.architecture;
  input.inputMonitoringGranted = permissions_->inputMonitoringGranted();
  input.accessibilityGranted = permissions_->accessibilityGranted();
  input.engineState = switching_->engineState();
  input.shortcutStatus = switching_->shortcutStatus();
  for (const KnownApp& app : detectedApps_.get()) input.detectedApps.push_back(app.name);
  input.warnings = diagnosticWarnings();
  input.entries = recorder_->entries();
  return ReportBuilder::build(input);
}

void DiagnosticsModel::saveReport() {
  const std::string name = BugReportMail::suggestedFileName(fileDate(environment_.date(), environment_.timeZone));
  // Built before the panel opens: the report tells the moment the user chose
  // to save, not when the panel closed.
  const std::string report = buildReport();
  const SaveFileResult result = reportDelivery_->saveFile(name, report);
  // A result that is neither Saved nor Failed leaves the last saved path as it was.
  if (const auto* saved = std::get_if<SaveFileResult::Saved>(&result.value)) {
    lastSavedReport_.set(saved->path);
  } else if (const auto* failed = std::get_if<SaveFileResult::Failed>(&result.value)) {
    // No file holds this report; an older path shown as "saved to" would
    // point at an earlier one.
    lastSavedReport_.set(std::nullopt);
    // The failure reason is marked private for the log.
    diagnosticsLog().error("saving the diagnostic report failed: {}", {platform::priv(failed->reason)});
  }
}

void DiagnosticsModel::copyReport() {
  reportDelivery_->copyToClipboard(buildReport());
  // copyToClipboard returns nothing, so the flag is set unconditionally once it returns.
  reportCopied_.set(true);
}

void DiagnosticsModel::composeReportMail() {
  // The report is copied before the mail opens. When composeURL gives no URL, the report is still
  // copied but no mail is opened.
  copyReport();
  if (const auto url = BugReportMail::composeURL(appVersion_)) reportDelivery_->openMail(*url);
}

}  // namespace pommelbox
