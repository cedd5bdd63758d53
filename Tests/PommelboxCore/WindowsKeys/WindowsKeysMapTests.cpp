/*
 * Checks the pure key tables of WindowsShortcut and WindowsKeysMap, with no tap, focus probe or
 * app involved. Each translator takes a pressed key code and the raw event flags and returns an
 * optional output key with flags, which the tests compare to exact values. The shortcut tests fix
 * raw names, groups, pressed key codes and default outputs. The map tests cover the Control table,
 * text navigation, Finder keys, cut and move-paste, custom outputs and the release rule. The last
 * test runs every combination of fifteen modifier bits through the four built-in translators and
 * checks the Control and release invariants on each output.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysMap.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace windows_keys_map_tests {

using namespace pommelbox;
using namespace pommelbox::WindowsKeysMap;
using MK = ModifierKey;
using WS = WindowsShortcut;

namespace {

// Flags as the keyboard reports them for keys held on the left side.
constexpr std::uint64_t lControl = 0x40001, rControl = 0x42000, lShift = 0x20002, lOption = 0x80020,
                        lCommand = 0x100008;
constexpr std::uint64_t capsLock = platform::keys::capsLockFlag;

}  // namespace

TEST(WindowsShortcut, RawValuesAndGroups) {
  std::set<std::string> names;
  for (WS s : allWindowsShortcuts) {
    SCOPED_TRACE(std::string(toRaw(s)));
    names.insert(std::string(toRaw(s)));
    EXPECT_EQ(fromRaw<WS>(toRaw(s)), s);
    // Every shortcut belongs to exactly one of the three groups, or is one of the two window
    // shortcuts, which belong to none. Either way the sum must come to one.
    const int groups = int(isControlTable(s)) + int(isFinderOnly(s)) + int(isTextNavigation(s));
    const bool window = s == WS::closeWindow || s == WS::forceQuit;
    EXPECT_EQ(groups + int(window), 1);
    // Only shortcuts in the Control table have a default output.
    EXPECT_EQ(defaultOutput(s).has_value(), isControlTable(s));
  }
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(toRaw(allWindowsShortcuts.front()), "copy");
  EXPECT_EQ(toRaw(allWindowsShortcuts.back()), "forceQuit");
  // fromRaw matches only the exact raw name. A different case, a trailing space and empty text all
  // fail.
  for (const char* text : {"Copy", "COPY", "copy ", "", "finderopen", "closewindow"}) {
    EXPECT_EQ(fromRaw<WS>(text), std::nullopt) << text;
  }

  // The remappable shortcuts are exactly the Control ones, in list order.
  std::vector<WS> controlTable;
  for (WS s : allWindowsShortcuts) {
    if (isControlTable(s)) controlTable.push_back(s);
  }
  EXPECT_EQ(controlTable, std::vector<WS>(remappableWindowsShortcuts.begin(), remappableWindowsShortcuts.end()));
}

TEST(WindowsShortcut, KeyCodesOutputsAndPlainLookup) {
  struct Case {
    WS shortcut;
    std::uint16_t keyCode;
  };
  // The pressed key code of each shortcut. Several share a code (45, 115, 119), and the shortcut's
  // group decides which one applies.
  const Case cases[] = {
      {WS::copy, 8},
      {WS::paste, 9},
      {WS::cut, 7},
      {WS::undo, 6},
      {WS::redo, 16},
      {WS::selectAll, 0},
      {WS::save, 1},
      {WS::find, 3},
      {WS::newDocument, 45},
      {WS::newTab, 17},
      {WS::close, 13},
      {WS::print, 35},
      {WS::finderRename, 120},
      {WS::finderNewFolder, 45},
      {WS::finderOpen, 36},
      {WS::finderDelete, 117},
      {WS::home, 115},
      {WS::end, 119},
      {WS::documentStart, 115},
      {WS::documentEnd, 119},
      {WS::wordLeft, 123},
      {WS::wordRight, 124},
      {WS::closeWindow, 118},
      {WS::forceQuit, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(toRaw(c.shortcut)));
    EXPECT_EQ(keyCode(c.shortcut), c.keyCode);
    if (isControlTable(c.shortcut)) {
      EXPECT_EQ(plainWindowsShortcut(c.keyCode), c.shortcut);
      // Redo is the only default that is not Command plus the pressed key: pressed on 16, it goes
      // out on 6, the undo key, with Command and Shift.
      const ShortcutKey expected = c.shortcut == WS::redo ? ShortcutKey{6, {MK::leftCommand, MK::leftShift}}
                                                          : ShortcutKey{c.keyCode, {MK::leftCommand}};
      EXPECT_EQ(defaultOutput(c.shortcut), expected);
    }
  }
  // Code 45 belongs to both newDocument and finderNewFolder, and plain lookup answers the
  // Control-table one.
  EXPECT_EQ(plainWindowsShortcut(45), WS::newDocument);
  // Codes 118, 120, 36 and 115 belong only to shortcuts outside the Control table, and 2 and 65535
  // belong to none, so plain lookup finds nothing for any of them.
  for (std::uint16_t code : std::initializer_list<std::uint16_t>{118, 120, 36, 115, 2, 65535})
    EXPECT_EQ(plainWindowsShortcut(code), std::nullopt) << code;
}

// translate answers only for Control alone on a table key. Its output keeps the pressed code
// (except for redo) and swaps whichever Control bits were set for lCommand.
TEST(WindowsKeysMap, ControlTable) {
  struct Case {
    std::uint16_t pressed;
    std::uint64_t flags;
    std::optional<Translation> produced;
  };
  const Case cases[] = {
      {8, lControl, Translation{8, lCommand}},
      {9, lControl, Translation{9, lCommand}},
      {7, lControl, Translation{7, lCommand}},
      {6, lControl, Translation{6, lCommand}},
      {16, lControl, Translation{6, 0x12000A}},
      {0, lControl, Translation{0, lCommand}},
      {1, lControl, Translation{1, lCommand}},
      {3, lControl, Translation{3, lCommand}},
      {45, lControl, Translation{45, lCommand}},
      {17, lControl, Translation{17, lCommand}},
      {13, lControl, Translation{13, lCommand}},
      {35, lControl, Translation{35, lCommand}},
      // Caps Lock and the keypad bit pass through; the right Control bit goes.
      {8, lControl | capsLock, Translation{8, lCommand | capsLock}},
      {16, rControl, Translation{6, 0x12000A}},
      {8, rControl | numericPad, Translation{8, lCommand | numericPad}},
      // Only Control alone translates.
      {8, lControl | lShift, std::nullopt},
      {8, lControl | lOption, std::nullopt},
      {8, lCommand, std::nullopt},
      {8, 0, std::nullopt},
      {2, lControl, std::nullopt},
      {120, lControl, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pressed << " flags 0x" << std::hex << c.flags);
    EXPECT_EQ(translate(c.pressed, c.flags), c.produced);
  }
  // isTranslatedKeyCode must agree with the plain lookup for every code below 200.
  for (std::uint16_t code = 0; code < 200; ++code) {
    EXPECT_EQ(isTranslatedKeyCode(code), plainWindowsShortcut(code).has_value());
  }
}

// Home (115) and End (119) go out as Command+Left and Command+Right, or as Command on 126 and 125
// when Control is held. Control with Left or Right (123, 124) becomes Option with the same arrow.
// Shift is kept, and Command or Option blocks the translation.
TEST(WindowsKeysMap, TextNavigation) {
  struct Case {
    std::uint16_t pressed;
    std::uint64_t flags;
    std::optional<ShortcutTranslation> produced;
  };
  // The Fn and keypad bits come in with every case; no output keeps them, because the release
  // restores them from the live flags.
  constexpr std::uint64_t fnPad = secondaryFn | numericPad;
  const Case cases[] = {
      {115, fnPad, ShortcutTranslation{WS::home, {123, lCommand}}},
      {119, fnPad, ShortcutTranslation{WS::end, {124, lCommand}}},
      {115, fnPad | lShift, ShortcutTranslation{WS::home, {123, lCommand | lShift}}},
      {115, fnPad | lControl, ShortcutTranslation{WS::documentStart, {126, lCommand}}},
      {119, fnPad | rControl | lShift, ShortcutTranslation{WS::documentEnd, {125, lCommand | lShift}}},
      {123, fnPad | lControl, ShortcutTranslation{WS::wordLeft, {123, lOption}}},
      {124, fnPad | lControl | lShift, ShortcutTranslation{WS::wordRight, {124, lOption | lShift}}},
      {115, fnPad | lCommand, std::nullopt},
      {115, fnPad | lOption, std::nullopt},
      {116, fnPad, std::nullopt},  // Page Up
      {123, fnPad, std::nullopt},  // a plain arrow passes
      {124, fnPad | lShift, std::nullopt},
      {126, fnPad | lControl, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pressed << " flags 0x" << std::hex << c.flags);
    EXPECT_EQ(translateTextNavigation(c.pressed, c.flags), c.produced);
  }
}

// translateFinderFile sends Return, or code 76 with the keypad bit, as Command+O, and Forward
// Delete as Command+Delete. Its output flags are exactly lCommand, with caps lock and Fn left out.
// Any Shift or Control blocks it, and 51 is no file key.
TEST(WindowsKeysMap, FinderKeys) {
  EXPECT_EQ(translateFinderFile(36, 0), (ShortcutTranslation{WS::finderOpen, {31, lCommand}}));
  EXPECT_EQ(translateFinderFile(76, numericPad), (ShortcutTranslation{WS::finderOpen, {31, 0x100008}}));
  EXPECT_EQ(translateFinderFile(117, secondaryFn | capsLock), (ShortcutTranslation{WS::finderDelete, {51, 0x100008}}));
  EXPECT_EQ(translateFinderFile(36, lShift), std::nullopt);
  EXPECT_EQ(translateFinderFile(117, lControl), std::nullopt);
  EXPECT_EQ(translateFinderFile(51, 0), std::nullopt);

  // translateFinder keeps Shift and caps lock on Control+Shift+N but refuses Control alone and any
  // added Command or Option.
  EXPECT_EQ(translateFinder(45, lControl | lShift), (Translation{45, lCommand | lShift}));
  EXPECT_EQ(translateFinder(45, rControl | lShift | capsLock), (Translation{45, lCommand | lShift | capsLock}));
  // The left Shift device bit alone counts as Shift.
  EXPECT_EQ(translateFinder(45, lControl | 0x2), (Translation{45, lCommand | 0x2}));
  EXPECT_EQ(translateFinder(45, lControl), std::nullopt);
  EXPECT_EQ(translateFinder(45, lControl | lShift | lCommand), std::nullopt);
  EXPECT_EQ(translateFinder(45, lControl | lShift | lOption), std::nullopt);
  // F2 becomes a plain Return with no flags, with or without Fn; Shift blocks it, and Return
  // itself is not handled here.
  EXPECT_EQ(translateFinder(120, secondaryFn), (Translation{36, 0}));
  EXPECT_EQ(translateFinder(120, 0), (Translation{36, 0}));
  EXPECT_EQ(translateFinder(120, secondaryFn | lShift), std::nullopt);
  EXPECT_EQ(translateFinder(36, 0), std::nullopt);
}

// Cut goes out as Command+C from either Control, with caps lock kept and Shift blocking it.
// Move-paste is code 9 with lCommand and lOption from either Control, and Command alone is
// refused.
TEST(WindowsKeysMap, FinderCutAndMovePaste) {
  EXPECT_EQ(translateCutAsCopy(lControl), (Translation{8, lCommand}));
  EXPECT_EQ(translateCutAsCopy(rControl | capsLock), (Translation{8, lCommand | capsLock}));
  EXPECT_EQ(translateCutAsCopy(lControl | lShift), std::nullopt);
  EXPECT_EQ(translateMovePaste(lControl), (Translation{9, 0x180028}));
  EXPECT_EQ(translateMovePaste(rControl), (Translation{9, 0x180028}));
  EXPECT_EQ(translateMovePaste(lCommand), std::nullopt);
}

// Each output modifier adds its family bit and its own side's device bit: right Option gives
// optionFamily with 0x40, and left Shift gives shiftFamily with 0x2. Both pressed Control bits go,
// and caps lock stays.
TEST(WindowsKeysMap, CustomOutputs) {
  // Control of the pressed key goes; the output's own modifiers come in.
  const Translation t =
      translateCustom(lControl | rControl | capsLock, ShortcutKey{31, {MK::rightOption, MK::leftShift}});
  EXPECT_EQ(t, (Translation{31, optionFamily | 0x40 | shiftFamily | 0x2 | capsLock}));

  EXPECT_EQ(translateCustom(lControl | numericPad | secondaryFn, ShortcutKey{8, {MK::leftCommand, MK::leftOption}}),
            (Translation{8, lCommand | lOption | numericPad | secondaryFn}));
  // An output asking for right Control gets exactly the rControl flags, even though the pressed
  // left Control was stripped.
  EXPECT_EQ(translateCustom(lControl, ShortcutKey{8, {MK::rightControl}}), (Translation{8, 0x42000}));
}

// releaseTranslation takes the key-down's translation and the live flags. The modifier bits come
// from the translation, and only the non-modifier bits (caps lock, keypad, Fn) come from the live
// flags.
TEST(WindowsKeysMap, ReleaseCarriesTheKeyDownsModifiers) {
  struct Case {
    const char* what;
    Translation down;
    std::uint64_t live;
    Translation up;
  };
  const Case cases[] = {
      {"Control still held", {6, 0x12000A}, lControl, {6, 0x12000A}},
      {"Control released first", {8, lCommand}, 0, {8, lCommand}},
      {"Shift pressed meanwhile", {8, lCommand}, lControl | lShift, {8, lCommand}},
      {"Caps Lock stays live", {8, lCommand}, lControl | capsLock, {8, lCommand | capsLock}},
      {"keypad and Fn bits stay live",
       {123, lCommand},
       secondaryFn | numericPad,
       {123, lCommand | secondaryFn | numericPad}},
      // An output with Control goes up with Control, even when the user let
      // go of Control first.
      {"custom output with Control", {8, 0x42000 | lShift}, 0, {8, 0x42000 | lShift}},
      {"custom output without Control", {31, 0xA0042}, lControl | rControl, {31, 0xA0042}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(releaseTranslation(c.down, c.live), c.up);
  }
}

// Whatever the flags, a translation never leaves a Control bit behind unless
// the output asks for Control, and the release of any translation carries
// exactly the translation's modifiers.
TEST(WindowsKeysMap, InvariantsOverEveryModifierCombination) {
  // Fifteen single bits: the per-side device bits, the four family bits, caps lock, keypad and Fn.
  // Bit b of the mask selects modifierBits[b], so the 32768 masks cover every subset.
  constexpr std::uint64_t modifierBits[] = {0x1,          0x2,           0x4,      0x8,         0x10,
                                            0x20,         0x40,          0x2000,   shiftFamily, controlFamily,
                                            optionFamily, commandFamily, capsLock, numericPad,  secondaryFn};
  // The union of lControl and rControl: both Control device bits and the Control family bit.
  constexpr std::uint64_t controlBits = 0x42001;
  for (std::uint32_t mask = 0; mask < (1u << 15); ++mask) {
    std::uint64_t flags = 0;
    for (int b = 0; b < 15; ++b) {
      if ((mask >> b) & 1u) flags |= modifierBits[b];
    }
    // One or more input codes for each translator: table keys, Home, End, both arrows, Return,
    // Forward Delete and F2.
    for (std::uint16_t code : std::initializer_list<std::uint16_t>{8, 16, 45, 115, 119, 123, 124, 36, 117, 120}) {
      std::vector<Translation> produced;
      if (auto t = translate(code, flags)) produced.push_back(*t);
      if (auto t = translateTextNavigation(code, flags)) produced.push_back(t->translation);
      if (auto t = translateFinderFile(code, flags)) produced.push_back(t->translation);
      if (auto t = translateFinder(code, flags)) produced.push_back(*t);
      for (const Translation& t : produced) {
        ASSERT_EQ(t.flags & controlBits, 0u) << code << " 0x" << std::hex << flags;
        const Translation up = releaseTranslation(t, flags);
        ASSERT_EQ(up.flags & allModifierBits, t.flags & allModifierBits);
        ASSERT_EQ(up.flags & ~allModifierBits, flags & ~allModifierBits);
      }
    }
  }
}

}  // namespace windows_keys_map_tests
