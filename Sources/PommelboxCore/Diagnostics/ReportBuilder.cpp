/*
 * Turns a ReportInput into the Korean plain-text bug report, and supplies the one-line wording for
 * keys, engine events, triggers and warnings that the report reuses. build writes a fixed header,
 * then four bracketed sections: rules, detected apps, warnings and recent events. Each section
 * shows a placeholder line when it is empty. Modifier names are sorted everywhere so the same set
 * always reads the same way.
 */
#include "PommelboxCore/Diagnostics/ReportBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pommelbox::ReportBuilder {

namespace {

// Sorted by byte order of the raw names, so the text does not depend on the set's internal order.
std::vector<std::string> sortedNames(ModifierSet keys) {
  std::vector<std::string> names = rawNames(keys);
  std::sort(names.begin(), names.end());
  return names;
}

// There is no separator before the first part or after the last, and an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

std::string keyText(KeyEventKind kind) {
  switch (kind.kind()) {
    case KeyEventKind::Case::modifierDown: return "modifier 누름 " + std::string(toRaw(kind.key()));
    case KeyEventKind::Case::modifierUp: return "modifier 뗌 " + std::string(toRaw(kind.key()));
    case KeyEventKind::Case::keyDown: return "기타 키 누름";
    case KeyEventKind::Case::keyUp: return "기타 키 뗌";
    case KeyEventKind::Case::mouseDown: return "마우스 클릭";
  }
  // Every listed case returns above, so this is reached only for a value outside the enum, which
  // gets an empty string.
  return {};
}

const char* verdictText(KeyVerdict verdict) {
  switch (verdict) {
    case KeyVerdict::passed: return "통과";
    case KeyVerdict::switchRequested: return "전환 요청";
    case KeyVerdict::suppressed: return "Secure Input으로 억제";
    case KeyVerdict::captured: return "키 지정 중";
    case KeyVerdict::shortcutFired: return "조합 키 발동(삼킴)";
    case KeyVerdict::shortcutConsumed: return "조합 키 삼킴(반복/뗌)";
  }
  return "";
}

std::string selectResultText(const SelectResult& result) {
  switch (result.kind) {
    case SelectResult::Case::selected: return "selected";
    case SelectResult::Case::notFound: return "notFound";
    case SelectResult::Case::failed: return "failed(" + std::to_string(result.status) + ")";
  }
  return {};
}

std::string engineText(const EngineEvent& event) {
  using E = EngineEvent;
  // Each event type is tried in turn and the first match gives the text. An event of none of these
  // types yields an empty string.
  if (const auto* e = event.as<E::StateChanged>()) return "엔진 상태: " + engineStateText(e->state);
  if (const auto* e = event.as<E::Switched>()) {
    // A missing source prints "?", and the latency goes through latencyText, so a non-finite value
    // also prints "?".
    return "전환 성공 " + e->from.value_or("?") + " → " + e->to + " (" + (e->verified ? "검증됨" : "미검증") + ", " +
           latencyText(e->latencyMs) + " ms)";
  }
  if (const auto* e = event.as<E::SwitchFailed>()) {
    return "전환 실패 → " + e->to + " (" + selectResultText(e->result) + ")";
  }
  if (const auto* e = event.as<E::SwitchSuppressed>()) return "전환 억제 (" + std::string(toRaw(e->reason)) + ")";
  if (const auto* e = event.as<E::RuleSkipped>()) {
    if (const auto* broken = std::get_if<SkipReason::BrokenSource>(&e->reason.value)) {
      return "규칙 건너뜀 (없는 소스: " + joined(broken->ids, ", ") + ")";
    }
    if (std::holds_alternative<SkipReason::RemoteApp>(e->reason.value)) {
      return "규칙 건너뜀 (원격 앱이 앞에 있어 이 Mac의 입력을 바꾸지 않음)";
    }
    // Any skip reason other than the two checked above gets the virtual-machine wording.
    return "규칙 건너뜀 (가상 머신에 한/영 키를 보낼 수 없음: 접근성 권한을 확인하세요)";
  }
  if (const auto* e = event.as<E::GuestKeySent>()) {
    return "가상 머신에 한/영 키 전송 (" + triggerText(Trigger::shortcut(e->key)) + ")";
  }
  if (const auto* e = event.as<E::Reset>()) return "리셋: " + std::string(toRaw(e->reason));
  if (const auto* e = event.as<E::ShortcutStatusChanged>()) {
    return "조합 키 탭 상태: " + std::string(toRaw(e->status));
  }
  return {};
}

std::string relativeTime(double seconds) {
  // The first call only measures, because it has a null buffer. The second writes into a buffer
  // one byte longer to hold the terminator, which resize then drops. The format pads to width 7
  // with a sign and two decimals, e.g. -3.5 becomes "  -3.50".
  const int needed = std::snprintf(nullptr, 0, "%+7.2f", seconds);
  if (needed <= 0) return "?";
  std::string text(static_cast<std::size_t>(needed) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%+7.2f", seconds);
  text.resize(static_cast<std::size_t>(needed));
  return text;
}

}  // namespace

std::string engineStateText(EngineState state) {
  switch (state.kind) {
    case EngineState::Case::running: return "running";
    case EngineState::Case::stopped: return "stopped";
    case EngineState::Case::degraded: return "degraded(" + std::string(toRaw(state.reason)) + ")";
  }
  return {};
}

std::string latencyText(double latencyMs) {
  const double rounded = std::round(latencyMs);  // halves away from zero
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double limit = 9223372036854775808.0;
  // Example: 12.5 rounds to 13 and prints "13"; NaN or 1e19 prints "?".
  if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit) return "?";
  return std::to_string(static_cast<long long>(rounded));
}

std::string triggerText(const Trigger& trigger) {
  if (const ModifierKey* key = trigger.tapKey()) return "단독 탭: " + std::string(toRaw(*key));
  // A trigger that is not a tap is read as a shortcut. It prints as sorted modifier names joined
  // by " + ", then the numeric key code.
  const ShortcutKey& shortcut = *trigger.shortcutKey();
  return "조합: " + joined(sortedNames(shortcut.modifiers), " + ") + " + keyCode " + std::to_string(shortcut.keyCode);
}

std::string warningText(const ConflictWarning& warning) {
  using W = ConflictWarning;
  if (const auto* w = std::get_if<W::TriggerArrivesAsOtherKey>(&warning.value)) {
    return "설정한 전환 키(" + std::string(toRaw(w->expected)) +
           ")를 눌렀는데 다른 키가 들어왔습니다. 다른 앱이 키를 바꿨을 수 있습니다.";
  }
  if (const auto* w = std::get_if<W::RepeatedTapDisabled>(&warning.value)) {
    return "입력 감지가 짧은 시간에 " + std::to_string(w->count) + "번 중단됐습니다.";
  }
  // The repeated-failure kind is the only alternative left once the first two are ruled out.
  const auto& w = std::get<W::RepeatedSwitchFailures>(warning.value);
  return "전환 실패나 검증 실패가 짧은 시간에 " + std::to_string(w.count) + "번 반복됐습니다.";
}

std::string entryText(const DiagnosticKind& kind) {
  if (const auto* key = kind.asKey()) {
    // An empty held set prints a placeholder instead of an empty field.
    const std::string held = key->held.empty() ? "없음" : joined(sortedNames(key->held), ", ");
    return keyText(key->kind) + " | 눌린 modifier: " + held + " | " + verdictText(key->verdict);
  }
  // An entry that is not a key event is treated as an engine event.
  return engineText(*kind.asEngine());
}

std::string build(const ReportInput& input) {
  std::vector<std::string> lines{
      "포멜박스 버그 리포트",
      "(입력한 글자와 문자 키 코드는 포함되지 않습니다)",
      "",
      "생성: " + input.generatedAt,
      "버전: " + input.appVersion,
      "macOS: " + input.macOSVersion + " (" + input.architecture + ")",
      std::string("권한: 입력 모니터링 ") + (input.inputMonitoringGranted ? "허용" : "미허용") + " / 접근성 " +
          (input.accessibilityGranted ? "허용" : "미허용"),
      "엔진: " + engineStateText(input.engineState) + " / 조합 키 탭: " + std::string(toRaw(input.shortcutStatus)),
      "",
      "[규칙 요약]",
  };
  if (input.rules.empty()) lines.emplace_back("(없음)");
  // Rules are numbered from 1 in input order.
  for (std::size_t i = 0; i < input.rules.size(); ++i) {
    const ReportRule& rule = input.rules[i];
    lines.push_back(std::to_string(i + 1) + ". " + (rule.enabled ? "사용" : "끔") + " | " + triggerText(rule.trigger) +
                    " | " + rule.sourceA + " ⇄ " + rule.sourceB);
  }

  lines.emplace_back("");
  lines.emplace_back("[감지된 입력 관련 앱]");
  if (input.detectedApps.empty()) lines.emplace_back("(없음)");
  for (const std::string& app : input.detectedApps) lines.push_back("- " + app);

  lines.emplace_back("");
  lines.emplace_back("[경고]");
  if (input.warnings.empty()) lines.emplace_back("(없음)");
  for (const ConflictWarning& warning : input.warnings) lines.push_back("- " + warningText(warning));

  lines.emplace_back("");
  lines.emplace_back("[최근 이벤트] (마지막 이벤트 기준 상대 시간, 초)");
  if (input.entries.empty()) {
    lines.emplace_back("(기록 없음 — 진단 탭을 연 뒤 문제를 다시 재현하면 이벤트가 기록됩니다)");
  } else {
    // Times are relative to the last entry, which reads +0.00, and earlier entries are negative.
    // E.g. entries at 10.0 and 12.5 print -2.50 and +0.00.
    const double last = input.entries.back().time;
    for (const DiagnosticEntry& entry : input.entries) {
      lines.push_back(relativeTime(entry.time - last) + "  " + entryText(entry.kind));
    }
  }

  // Every line, the last one included, ends in a newline.
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace pommelbox::ReportBuilder
