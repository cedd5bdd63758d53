// Recording while the diagnostics pane is open, the key probe, the warnings,
// the report and its delivery, and the hot keys the audio output's hot key
// must stay clear of.

#include <cstdio>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Iso8601.h"
#include "Platform/Foundation/Log.h"
#include "PommelboxCore/Diagnostics/BugReportMail.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Diagnostics/ReportBuilder.h"
#include "PommelboxCore/Diagnostics/RunningAppsProviding.h"
#include "PommelboxCore/Pro/WindowAction.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/SystemSettingsOpening.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/Diagnostics/ReportDelivering.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Pro/ProController.h"

namespace pommelbox {

namespace {

// Built once on first use as a function-local static; every later call returns the same logger.
const platform::Logger& diagnosticsLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "diagnostics"};
  return logger;
}

// "2024-03-05T14:07:09+09:00"; "Z" for UTC. An unknown zone writes UTC.
std::string internetDate(double date, const std::string& timeZone) {
  return platform::iso8601::format(date,
                                   {.utcOffsetSeconds = platform::iso8601::utcOffset(date, timeZone).value_or(0)});
}

// "yyyyMMdd-HHmmss" in the Gregorian calendar, whatever the user's locale
// and calendar.
std::string fileDate(double date, const std::string& timeZone) {
  // A zone or date the calendar cannot convert yields default-constructed components, so the file
  // name still gets made instead of the call failing.
  const auto c = platform::Calendar::gregorian(timeZone).components(date).value_or(platform::Calendar::Components{});
  char text[32];
  // The buffer holds the 15 characters plus the terminator. For example, 5 March 2024 at 14:07:09
  // becomes "20240305-140709".
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return text;
}

}  // namespace

void AppModel::setDiagnosticsVisible(bool visible) {
  // A call that matches the current recording state returns at once. Reopening an open pane
  // therefore keeps the probe, the saved path and the copied flag.
  if (visible == diagnostics_->isRecording()) return;
  if (!visible) {
    diagnostics_->stopRecording();
    return;
  }
  diagnostics_->startRecording();
  // A new recording drops any earlier probe start, so probeResult returns nothing until startProbe
  // runs again.
  probeStart_.reset();
  lastSavedReport_.set(std::nullopt);
  reportCopied_.set(false);
  // The running apps are read once, when recording starts. Every report built during this
  // recording lists that snapshot.
  detectedApps_.set(ProcessScanner::detect(runningApps_->runningBundleIDs(), KnownApps::all()));
}

// The first enabled rule whose trigger is a modifier tap sets the probed key. Later rules are not
// consulted, and with none there is no probe.
std::optional<ModifierKey> AppModel::probeTrigger() const {
  for (const Rule& rule : rules_.get())
    if (rule.enabled && rule.trigger.isModifierTap()) return *rule.trigger.tapKey();
  return std::nullopt;
}

void AppModel::startProbe() {
  // With no modifier-tap trigger there is nothing to probe, and any earlier start time is kept.
  if (!probeTrigger()) return;
  probeStart_ = environment_.uptime();
  // The revision only has to change so that observers of the feed read again; its value means
  // nothing else.
  diagnosticsFeed_->revision.set(diagnosticsFeed_->revision.get() + 1);
}

std::optional<ProbeResult> AppModel::probeResult() const {
  const auto trigger = probeTrigger();
  if (!trigger || !probeStart_) return std::nullopt;
  std::vector<DiagnosticEntry> since;
  for (const DiagnosticEntry& entry : diagnostics_->entries())
    if (entry.time >= *probeStart_) since.push_back(entry);
  return ConflictAnalyzer::probe(since, *trigger);
}

std::vector<ConflictWarning> AppModel::diagnosticWarnings() const {
  std::optional<ProbePair> probe;
  const auto trigger = probeTrigger();
  const auto result = probeResult();
  // The probe is passed on only when both a trigger and a result exist. Otherwise the warnings
  // come from the entries alone.
  if (trigger && result) probe = ProbePair{*trigger, *result};
  return ConflictAnalyzer::warnings(diagnostics_->entries(), probe);
}

std::string AppModel::buildReport() const {
  ReportInput input;
  for (const Rule& rule : rules_.get())
    input.rules.push_back({rule.enabled, rule.trigger, rule.action.sourceA.sourceId, rule.action.sourceB.sourceId});
  // Each build stamps the time of its own call, so two builds of the same entries differ in this
  // field.
  input.generatedAt = internetDate(environment_.date(), environment_.timeZone);
  input.appVersion = appVersion_;
  input.macOSVersion = environment_.macOSVersion;
  input.architecture = environment_.architecture;
  input.inputMonitoringGranted = settings_->inputMonitoringGranted();
  input.accessibilityGranted = settings_->accessibilityGranted();
  input.engineState = engineState_.get();
  input.shortcutStatus = shortcutStatus_.get();
  for (const KnownApp& app : detectedApps_.get()) input.detectedApps.push_back(app.name);
  input.warnings = diagnosticWarnings();
  input.entries = diagnostics_->entries();
  return ReportBuilder::build(input);
}

void AppModel::saveReport() {
  const std::string name = BugReportMail::suggestedFileName(fileDate(environment_.date(), environment_.timeZone));
  // Built before the panel opens: the report tells the moment the user chose
  // to save, not when the panel closed.
  const std::string report = buildReport();
  const SaveFileResult result = reportDelivery_->saveFile(name, report);
  // Any result other than Saved or Failed leaves the last saved path unchanged.
  if (const auto* saved = std::get_if<SaveFileResult::Saved>(&result.value)) {
    lastSavedReport_.set(saved->path);
  } else if (const auto* failed = std::get_if<SaveFileResult::Failed>(&result.value)) {
    // No file holds this report; an older path shown as "saved to" would
    // point at an earlier one.
    lastSavedReport_.set(std::nullopt);
    diagnosticsLog().error("saving the diagnostic report failed: {}", {platform::priv(failed->reason)});
  }
}

void AppModel::copyReport() {
  reportDelivery_->copyToClipboard(buildReport());
  // The flag stays set until the next recording start clears it.
  reportCopied_.set(true);
}

void AppModel::composeReportMail() {
  copyReport();
  // The report is on the clipboard before the mail opens. The mail address is built from the app
  // version alone, and when none is made the report is still copied.
  if (const auto url = BugReportMail::composeURL(appVersion_)) reportDelivery_->openMail(*url);
}

}  // namespace pommelbox
