/*
 * Tests for the plain-text bug report. ReportBuilder writes a header with build, permission and
 * engine lines, then sections for rules, detected apps, warnings and recent events, with each
 * empty section printing a placeholder. Event times are shown relative to the last entry.
 * BugReportMail builds the file name and a mailto link whose subject and body are percent-encoded.
 */
#include <gtest/gtest.h>

#include <limits>

#include "PommelboxCore/Diagnostics/BugReportMail.h"
#include "PommelboxCore/Diagnostics/ReportBuilder.h"

namespace report_builder_tests {

using namespace pommelbox;
using MK = ModifierKey;
using W = ConflictWarning;

namespace {

DiagnosticEntry engineAt(double t, EngineEvent e) { return {t, DiagnosticKind::engine(std::move(e))}; }

// Only the header values are filled in; permissions, engine state and lists keep their defaults,
// which the expected text shows as not granted, stopped and notNeeded.
ReportInput emptyInput() {
  ReportInput input;
  input.generatedAt = "2026-12-12 13:00:00";
  input.appVersion = "1.4.2";
  input.macOSVersion = "15.1";
  input.architecture = "arm64";
  return input;
}

}  // namespace

TEST(ReportBuilder, EmptyReport) {
  // Any change to wording, spacing or line order breaks this exact comparison.
  const std::string expected =
      "포멜박스 버그 리포트\n"
      "(입력한 글자와 문자 키 코드는 포함되지 않습니다)\n"
      "\n"
      "생성: 2026-12-12 13:00:00\n"
      "버전: 1.4.2\n"
      "macOS: 15.1 (arm64)\n"
      "권한: 입력 모니터링 미허용 / 접근성 미허용\n"
      "엔진: stopped / 조합 키 탭: notNeeded\n"
      "\n"
      "[규칙 요약]\n"
      "(없음)\n"
      "\n"
      "[감지된 입력 관련 앱]\n"
      "(없음)\n"
      "\n"
      "[경고]\n"
      "(없음)\n"
      "\n"
      "[최근 이벤트] (마지막 이벤트 기준 상대 시간, 초)\n"
      "(기록 없음 — 진단 탭을 연 뒤 문제를 다시 재현하면 이벤트가 기록됩니다)\n";
  EXPECT_EQ(ReportBuilder::build(emptyInput()), expected);
}

TEST(ReportBuilder, FullReport) {
  ReportInput input = emptyInput();
  input.inputMonitoringGranted = true;
  input.accessibilityGranted = false;
  input.engineState = EngineState::degraded(DegradedReason::tapDisabled);
  input.shortcutStatus = ShortcutStatus::unavailable;
  // Rules are numbered from 1, and disabled rules are still listed.
  input.rules = {
      {true, Trigger::modifierTap(MK::rightOption), "A", "B"},
      {false, Trigger::shortcut({49, {MK::leftShift, MK::leftCommand}}), "com.apple.keylayout.ABC",
       "com.apple.inputmethod.Korean.2SetKorean"},
      {true, Trigger::shortcut({122, {}}), "x", "y"},
  };
  input.detectedApps = {"Karabiner-Elements", "Raycast"};
  input.warnings = {
      {W::TriggerArrivesAsOtherKey{MK::leftCommand}}, {W::RepeatedTapDisabled{3}}, {W::RepeatedSwitchFailures{4}}};
  input.entries = {
      {100.0,
       DiagnosticKind::key(KeyEventKind::modifierDown(MK::rightCommand), {MK::rightCommand}, KeyVerdict::passed)},
      {101.5, DiagnosticKind::key(KeyEventKind::modifierUp(MK::rightCommand), {}, KeyVerdict::switchRequested)},
      {101.6,
       DiagnosticKind::key(KeyEventKind::keyDown(), {MK::rightShift, MK::leftCommand}, KeyVerdict::shortcutFired)},
      {101.7, DiagnosticKind::key(KeyEventKind::keyUp(), {}, KeyVerdict::shortcutConsumed)},
      {101.8, DiagnosticKind::key(KeyEventKind::mouseDown(), {}, KeyVerdict::suppressed)},
      {101.9, DiagnosticKind::key(KeyEventKind::keyDown(), {}, KeyVerdict::captured)},
      engineAt(102.0, {EngineEvent::StateChanged{EngineState::running()}}),
      engineAt(102.1, {EngineEvent::Switched{"r1", std::nullopt, "B", true, 12.5}}),
      engineAt(102.2, {EngineEvent::Switched{"r1", "B", "A", false, 0.49}}),
      engineAt(102.3, {EngineEvent::SwitchFailed{"r1", "A", SelectResult::failed(-50)}}),
      engineAt(102.4, {EngineEvent::SwitchFailed{"r1", "A", SelectResult::notFound()}}),
      engineAt(102.5, {EngineEvent::SwitchFailed{"r1", "A", SelectResult::selected()}}),
      engineAt(102.6, {EngineEvent::SwitchSuppressed{"r1", SuppressReason::secureInput}}),
      engineAt(102.7, {EngineEvent::RuleSkipped{"r1", {SkipReason::BrokenSource{{"a.b", "c.d"}}}}}),
      engineAt(102.8, {EngineEvent::RuleSkipped{"r1", {SkipReason::RemoteApp{}}}}),
      engineAt(102.9, {EngineEvent::RuleSkipped{"r1", {SkipReason::GuestKeyUnavailable{}}}}),
      engineAt(103.0, {EngineEvent::GuestKeySent{"r1", {49, {MK::leftControl}}}}),
      engineAt(103.1, {EngineEvent::Reset{ResetReason::sessionInactive}}),
      engineAt(103.25, {EngineEvent::ShortcutStatusChanged{ShortcutStatus::running}}),
  };
  const std::string expected =
      "포멜박스 버그 리포트\n"
      "(입력한 글자와 문자 키 코드는 포함되지 않습니다)\n"
      "\n"
      "생성: 2026-12-12 13:00:00\n"
      "버전: 1.4.2\n"
      "macOS: 15.1 (arm64)\n"
      "권한: 입력 모니터링 허용 / 접근성 미허용\n"
      "엔진: degraded(tapDisabled) / 조합 키 탭: unavailable\n"
      "\n"
      "[규칙 요약]\n"
      "1. 사용 | 단독 탭: rightOption | A ⇄ B\n"
      "2. 끔 | 조합: leftCommand + leftShift + keyCode 49 | com.apple.keylayout.ABC ⇄ "
      "com.apple.inputmethod.Korean.2SetKorean\n"
      "3. 사용 | 조합:  + keyCode 122 | x ⇄ y\n"
      "\n"
      "[감지된 입력 관련 앱]\n"
      "- Karabiner-Elements\n"
      "- Raycast\n"
      "\n"
      "[경고]\n"
      "- 설정한 전환 키(leftCommand)를 눌렀는데 다른 키가 들어왔습니다. 다른 앱이 키를 바꿨을 수 있습니다.\n"
      "- 입력 감지가 짧은 시간에 3번 중단됐습니다.\n"
      "- 전환 실패나 검증 실패가 짧은 시간에 4번 반복됐습니다.\n"
      "\n"
      "[최근 이벤트] (마지막 이벤트 기준 상대 시간, 초)\n"
      "  -3.25  modifier 누름 rightCommand | 눌린 modifier: rightCommand | 통과\n"
      "  -1.75  modifier 뗌 rightCommand | 눌린 modifier: 없음 | 전환 요청\n"
      "  -1.65  기타 키 누름 | 눌린 modifier: leftCommand, rightShift | 조합 키 발동(삼킴)\n"
      "  -1.55  기타 키 뗌 | 눌린 modifier: 없음 | 조합 키 삼킴(반복/뗌)\n"
      "  -1.45  마우스 클릭 | 눌린 modifier: 없음 | Secure Input으로 억제\n"
      "  -1.35  기타 키 누름 | 눌린 modifier: 없음 | 키 지정 중\n"
      "  -1.25  엔진 상태: running\n"
      "  -1.15  전환 성공 ? → B (검증됨, 13 ms)\n"
      "  -1.05  전환 성공 B → A (미검증, 0 ms)\n"
      "  -0.95  전환 실패 → A (failed(-50))\n"
      "  -0.85  전환 실패 → A (notFound)\n"
      "  -0.75  전환 실패 → A (selected)\n"
      "  -0.65  전환 억제 (secureInput)\n"
      "  -0.55  규칙 건너뜀 (없는 소스: a.b, c.d)\n"
      "  -0.45  규칙 건너뜀 (원격 앱이 앞에 있어 이 Mac의 입력을 바꾸지 않음)\n"
      "  -0.35  규칙 건너뜀 (가상 머신에 한/영 키를 보낼 수 없음: 접근성 권한을 확인하세요)\n"
      "  -0.25  가상 머신에 한/영 키 전송 (조합: leftControl + keyCode 49)\n"
      "  -0.15  리셋: sessionInactive\n"
      "  +0.00  조합 키 탭 상태: running\n";
  EXPECT_EQ(ReportBuilder::build(input), expected);
}

TEST(ReportBuilder, LatencyRoundingIsDefinedForEveryValue) {
  struct Case {
    double ms;
    const char* text;
  };
  // Halves round away from zero. Values just past the 64-bit signed range, such as 9.3e18, print
  // "?", as do infinities and NaN.
  const Case cases[] = {
      {12.5, "13"},
      {12.49, "12"},
      {-2.5, "-3"},
      {0, "0"},
      {9.2e18, "9200000000000000000"},
      {9.3e18, "?"},
      {-9.3e18, "?"},
      {std::numeric_limits<double>::infinity(), "?"},
      {-std::numeric_limits<double>::infinity(), "?"},
      {std::numeric_limits<double>::quiet_NaN(), "?"},
      {1e300, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(ReportBuilder::latencyText(c.ms), c.text);
  }
  // A latency of NaN inside a switch entry also prints as "?".
  EXPECT_EQ(ReportBuilder::entryText(DiagnosticKind::engine(
                {EngineEvent::Switched{"r", "a", "b", true, std::numeric_limits<double>::quiet_NaN()}})),
            "전환 성공 a → b (검증됨, ? ms)");
}

TEST(ReportBuilder, EngineStateWords) {
  // A degraded state prints its reason in parentheses.
  EXPECT_EQ(ReportBuilder::engineStateText(EngineState::running()), "running");
  EXPECT_EQ(ReportBuilder::engineStateText(EngineState::degraded(DegradedReason::permissionMissing)),
            "degraded(permissionMissing)");
}

TEST(BugReportMail, LinkAndFileName) {
  // The given stamp goes into the file name unchanged.
  EXPECT_EQ(BugReportMail::suggestedFileName("20261212-130000"), "Pommelbox-report-20261212-130000.txt");
  const auto url = BugReportMail::composeURL("1.4 (7)");
  ASSERT_TRUE(url);
  EXPECT_EQ(*url,
            "mailto:support@pommelfield.net?subject="
            "%ED%8F%AC%EB%A9%9C%EB%B0%95%EC%8A%A4%20%EB%B2%84%EA%B7%B8%20%EB%A6%AC%ED%8F%AC%ED%8A%B8%20(1.4%20(7))"
            "&body="
            "%EC%96%B4%EB%96%A4%20%EB%AC%B8%EC%A0%9C%EA%B0%80%20%EC%9E%88%EC%97%88%EB%8A%94%EC%A7%80%20"
            "%ED%95%9C%EB%91%90%20%EC%A4%84%20%EC%A0%81%EA%B3%A0,%20"
            "%ED%81%B4%EB%A6%BD%EB%B3%B4%EB%93%9C%EC%97%90%20%EB%B3%B5%EC%82%AC%EB%90%9C%20"
            "%EB%A6%AC%ED%8F%AC%ED%8A%B8%EB%A5%BC%20%EC%9D%B4%20%EC%95%84%EB%9E%98%EC%97%90%20"
            "%EB%B6%99%EC%97%AC%EB%84%A3%EC%96%B4%20%EC%A3%BC%EC%84%B8%EC%9A%94%20(%E2%8C%98V).%0A%0A");
  // A version that carries query separators cannot break the link apart.
  EXPECT_NE(BugReportMail::composeURL("1&body=x")->find("1%26body%3Dx"), std::string::npos);
}

}  // namespace report_builder_tests
