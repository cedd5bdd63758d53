#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Unicode.h"
#include "Support/ReferenceTextSearch.h"

#include <unicode/uchar.h>

namespace u = platform::unicode;

namespace {

// Precomposed and decomposed spellings used across the tables.
const std::string gaSyllable = "\xEA\xB0\x80";                       // 가 U+AC00
const std::string gaJamo = "\xE1\x84\x80\xE1\x85\xA1";               // ᄀ ᅡ
const std::string hanSyllable = "\xED\x95\x9C";                      // 한 U+D55C
const std::string hanJamo = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";  // ᄒ ᅡ ᆫ
const std::string eAcute = "\xC3\xA9";                               // é
const std::string eCombining = "e\xCC\x81";                          // e + U+0301
const std::string family =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
    "\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";                   // 👨‍👩‍👧‍👦
const std::string flagKR = "\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7";        // 🇰🇷
const std::string flagJP = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";        // 🇯🇵
const std::string thumbsUpTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // 👍🏽
const std::string keycapOne = "1\xEF\xB8\x8F\xE2\x83\xA3";            // 1️⃣
const std::string grinning = "\xF0\x9F\x98\x80";                      // 😀 U+1F600
const std::string fffd = "\xEF\xBF\xBD";

}  // namespace

TEST(Unicode, NormalizationTable) {
  struct Row {
    const char* name;
    std::string input, nfc, nfd;
  };
  const Row rows[] = {
      {"ascii", "Hello, world", "Hello, world", "Hello, world"},
      {"empty", "", "", ""},
      {"korean syllable", gaSyllable, gaSyllable, gaJamo},
      {"korean jamo", gaJamo, gaSyllable, gaJamo},
      {"syllable with final", hanJamo + "x", hanSyllable + "x", hanJamo + "x"},
      {"latin composed", eAcute, eAcute, eCombining},
      {"latin decomposed", "caf" + eCombining, "caf" + eAcute, "caf" + eCombining},
      // Canonical reordering: dot below (ccc 220) sorts before acute (ccc 230).
      {"mark order", "e\xCC\x81\xCC\xA3", "\xE1\xBA\xB9\xCC\x81", "e\xCC\xA3\xCC\x81"},
      {"invalid byte", "a\xFF" + gaJamo, "a" + fffd + gaSyllable, "a" + fffd + gaJamo},
      {"emoji untouched", family, family, family},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(u::nfc(r.input), r.nfc);
    EXPECT_EQ(u::nfd(r.input), r.nfd);
  }
}

TEST(Unicode, CaseMappingTable) {
  struct Row {
    const char* name;
    std::string input, lower, upper, folded;
  };
  const Row rows[] = {
      {"ascii", "Hello World 42", "hello world 42", "HELLO WORLD 42", "hello world 42"},
      {"sharp s",
       "Stra\xC3\x9F"
       "e",
       "stra\xC3\x9F"
       "e",
       "STRASSE", "strasse"},
      // Root rules: capital I with dot lower-cases to i + combining dot above;
      // dotless i upper-cases to plain I.
      {"dotted capital I", "\xC4\xB0", "i\xCC\x87", "\xC4\xB0", "i\xCC\x87"},
      {"dotless i", "\xC4\xB1", "\xC4\xB1", "I", "\xC4\xB1"},
      {"final sigma", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x83"},
      {"kelvin sign", "\xE2\x84\xAA", "k", "\xE2\x84\xAA", "k"},
      {"hangul has no case", hanSyllable, hanSyllable, hanSyllable, hanSyllable},
      {"mixed", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},
      {"invalid bytes", "A\xC3", "a" + fffd, "A" + fffd, "a" + fffd},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(u::lowercased(r.input), r.lower);
    EXPECT_EQ(u::uppercased(r.input), r.upper);
    EXPECT_EQ(u::caseFolded(r.input), r.folded);
  }
  EXPECT_EQ(u::caseFolded("STRASSE"), u::caseFolded("stra\xC3\x9F"
                                                    "e"));
}

TEST(Unicode, CanonicalEquality) {
  EXPECT_TRUE(u::canonicallyEqual(gaSyllable, gaJamo));
  EXPECT_TRUE(u::canonicallyEqual("caf" + eAcute, "caf" + eCombining));
  EXPECT_TRUE(u::canonicallyEqual("abc", "abc"));
  EXPECT_FALSE(u::canonicallyEqual("abc", "abd"));
  EXPECT_FALSE(u::canonicallyEqual(eAcute, "e"));
  // Compatibility forms are not canonical equivalents.
  EXPECT_FALSE(u::canonicallyEqual("\xEF\xAC\x81", "fi"));  // ﬁ ligature
}

TEST(Unicode, GraphemeClusterTable) {
  struct Row {
    const char* name;
    std::string input;
    std::vector<std::string> clusters;
  };
  const Row rows[] = {
      {"empty", "", {}},
      {"ascii", "abc", {"a", "b", "c"}},
      {"crlf is one", "a\r\nb\n\r", {"a", "\r\n", "b", "\n", "\r"}},
      {"combining mark", eCombining + "x", {eCombining, "x"}},
      {"ascii base takes a mark", "a" + eCombining, {"a", eCombining}},
      {"precomposed syllables", gaSyllable + hanSyllable, {gaSyllable, hanSyllable}},
      {"jamo make one syllable", hanJamo + gaJamo, {hanJamo, gaJamo}},
      {"syllable takes a final jamo",
       gaSyllable + "\xE1\x86\xA8" + hanSyllable,
       {gaSyllable + "\xE1\x86\xA8", hanSyllable}},
      {"leading jamo joins a syllable", "a\xE1\x84\x80" + gaSyllable + "b", {"a", "\xE1\x84\x80" + gaSyllable, "b"}},
      {"syllable takes a mark", hanSyllable + "\xCC\x81" + gaSyllable, {hanSyllable + "\xCC\x81", gaSyllable}},
      {"zwj family", "a" + family + "b", {"a", family, "b"}},
      {"flags pair up", flagKR + flagJP, {flagKR, flagJP}},
      {"odd regional indicator", flagKR + "\xF0\x9F\x87\xAF", {flagKR, "\xF0\x9F\x87\xAF"}},
      {"skin tone", thumbsUpTone + thumbsUpTone, {thumbsUpTone, thumbsUpTone}},
      {"keycap", keycapOne + "2", {keycapOne, "2"}},
      {"invalid bytes stand alone",
       "a\xFF\xFE"
       "b",
       {"a", "\xFF", "\xFE", "b"}},
      {"truncated sequence",
       "\xE2\x82"
       "a",
       {"\xE2\x82", "a"}},
      {"long ascii then emoji",
       "hello world " + grinning,
       {"h", "e", "l", "l", "o", " ", "w", "o", "r", "l", "d", " ", grinning}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto views = u::graphemes(r.input);
    std::vector<std::string> got(views.begin(), views.end());
    EXPECT_EQ(got, r.clusters);
    EXPECT_EQ(u::graphemeCount(r.input), r.clusters.size());
    std::string prefix;
    for (std::size_t n = 0; n <= r.clusters.size() + 1; ++n) {
      EXPECT_EQ(u::graphemePrefix(r.input, n), prefix) << n;
      if (n < r.clusters.size()) prefix += r.clusters[n];
    }
  }
}

TEST(Unicode, GraphemeViewsPointIntoTheText) {
  const std::string text = "x" + family + "y";
  const auto views = u::graphemes(text);
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[1].data(), text.data() + 1);
}

TEST(Unicode, Utf16LengthAndOffsets) {
  // "a😀가b": a(1 byte,1 unit) 😀(4,2) 가(3,1) b(1,1)
  const std::string text = "a" + grinning + gaSyllable + "b";
  EXPECT_EQ(u::utf16Length(text), 5u);
  struct Row {
    std::size_t byte, utf16;
  };
  // byte -> UTF-16, rounding down inside a sequence.
  const Row toUtf16[] = {{0, 0}, {1, 1}, {2, 1}, {4, 1}, {5, 3}, {6, 3}, {8, 4}, {9, 5}, {99, 5}};
  for (const Row& r : toUtf16) EXPECT_EQ(u::utf16Offset(text, r.byte), r.utf16) << "byte " << r.byte;
  // UTF-16 -> byte, rounding down between the halves of a surrogate pair.
  const Row toByte[] = {{0, 0}, {1, 1}, {1, 2}, {5, 3}, {8, 4}, {9, 5}, {9, 77}};
  for (const Row& r : toByte) EXPECT_EQ(u::byteOffset(text, r.utf16), r.byte) << "unit " << r.utf16;

  EXPECT_EQ(u::utf16Length(""), 0u);
  EXPECT_EQ(u::utf16Length(std::string(100, 'x')), 100u);
  // Each ill-formed sequence is one U+FFFD, one unit.
  EXPECT_EQ(u::utf16Length("\xFF\xE2\x82"
                           "a"),
            3u);
  EXPECT_EQ(u::byteOffset("\xFF\xE2\x82"
                          "a",
                          2),
            3u);
}

TEST(Unicode, Utf16AndUtf32Conversions) {
  const std::string text = "a" + grinning + gaSyllable;
  EXPECT_EQ(u::toUtf32(text), (std::u32string{U'a', 0x1F600, 0xAC00}));
  EXPECT_EQ(u::fromUtf32(U"a\U0001F600\uAC00"), text);
  EXPECT_EQ(u::toUtf16(text), (std::u16string{u'a', 0xD83D, 0xDE00, 0xAC00}));
  EXPECT_EQ(u::fromUtf16(u::toUtf16(text)), text);

  EXPECT_EQ(u::fromUtf16(std::u16string{u'a', 0xD83D}), "a" + fffd);
  EXPECT_EQ(u::fromUtf16(std::u16string{0xDE00, u'b'}), fffd + "b");
  EXPECT_EQ(u::fromUtf32(std::u32string{0xD800, 0x110000, U'z'}), fffd + fffd + "z");
  EXPECT_EQ(u::fromCodePoint(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(u::fromCodePoint(0x10FFFF), "\xF4\x8F\xBF\xBF");
}

TEST(Unicode, InvalidUtf8Table) {
  struct Row {
    const char* name;
    std::string input;
    bool valid;
    std::u32string decoded;
  };
  const Row rows[] = {
      {"ascii", "ok", true, U"ok"},
      {"real replacement char", fffd, true, U"\uFFFD"},
      {"lone continuation", "\x80", false, U"\uFFFD"},
      {"invalid lead", "\xC0\xAF", false, U"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", false, U"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", false, U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated four-byte keeps next",
       "\xF0\x9F\x98"
       "a",
       false, U"\uFFFDa"},
      {"truncated at end", "a\xE2\x82", false, U"a\uFFFD"},
      {"valid four-byte", grinning, true, U"\U0001F600"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(u::isValidUtf8(r.input), r.valid);
    EXPECT_EQ(u::toUtf32(r.input), r.decoded);
    EXPECT_EQ(u::repairedUtf8(r.input), u::fromUtf32(r.decoded));
    EXPECT_TRUE(u::isValidUtf8(u::repairedUtf8(r.input)));
  }
}

TEST(Unicode, CodePointClassesTable) {
  struct Row {
    char32_t cp;
    bool letter, number, whitespace;
    int digit;
  };
  const Row rows[] = {
      {U'a', true, false, false, -1},     {U'Z', true, false, false, -1},    {U'7', false, true, false, 7},
      {U' ', false, false, true, -1},     {U'\n', false, false, true, -1},   {U'_', false, false, false, -1},
      {0xAC00, true, false, false, -1},   // 가
      {0x3131, true, false, false, -1},   // ㄱ compatibility jamo
      {0x0663, false, true, false, 3},    // Arabic-Indic three
      {0xFF15, false, true, false, 5},    // fullwidth five
      {0x2163, false, true, false, -1},   // Roman numeral four (Nl)
      {0x00BD, false, true, false, -1},   // ½ (No)
      {0x00A0, false, false, true, -1},   // no-break space
      {0x3000, false, false, true, -1},   // ideographic space
      {0x2028, false, false, true, -1},   // line separator
      {0x0301, false, false, false, -1},  // combining acute (Mn)
      {0x1F600, false, false, false, -1}, {0xD800, false, false, false, -1}, {0x110000, false, false, false, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<unsigned>(r.cp));
    EXPECT_EQ(u::isLetter(r.cp), r.letter);
    EXPECT_EQ(u::isNumber(r.cp), r.number);
    EXPECT_EQ(u::isWhitespace(r.cp), r.whitespace);
    EXPECT_EQ(u::decimalDigitValue(r.cp), r.digit);
  }
}

TEST(Unicode, RandomBytesNeverBreakTheHelpers) {
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  const std::string pieces[] = {gaJamo,     family, flagKR,     eCombining,  "\r\n",         "\xF0\x9F",
                                "\xCC\x81", "a",    gaSyllable, hanSyllable, "\xE1\x86\xA8", "\xE1\x84\x80",
                                "\r",       "\n",   " ",        keycapOne,   "\xE2\x80\x8D"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
      if (byte(random) < 160)
        text += pieces[static_cast<std::size_t>(byte(random)) % std::size(pieces)];
      else
        text += static_cast<char>(byte(random));
    }
    const auto clusters = u::graphemes(text);
    std::string joined;
    for (auto c : clusters) joined += c;
    ASSERT_EQ(joined, text);  // clusters tile the text exactly
    if (u::isValidUtf8(text)) {
      EXPECT_EQ(std::vector<std::string>(clusters.begin(), clusters.end()), test_support::referenceClusters(text));
    }
    EXPECT_TRUE(u::isValidUtf8(u::nfc(text)));
    EXPECT_TRUE(u::isValidUtf8(u::lowercased(text)));
    EXPECT_TRUE(u::isValidUtf8(u::caseFolded(text)));
    const std::size_t units = u::utf16Length(text);
    EXPECT_EQ(units, u::toUtf16(text).size());
    EXPECT_EQ(u::utf16Offset(text, text.size()), units);
    EXPECT_EQ(u::byteOffset(text, units), text.size());
    EXPECT_EQ(u::nfc(u::nfd(text)), u::nfc(text));
  }
}

// Code points of every grapheme break class, pictographs apart, in random
// neighbourhoods: the hand-cut boundaries must be ICU's own wherever the
// classes meet (a letter before a mark, a virama between consonants, a
// prepended sign, jamo around syllables, flags, emoji sequences).
TEST(Unicode, GraphemesAgreeWithICUAcrossBreakClasses) {
  std::vector<std::vector<char32_t>> classes(U_GCB_COUNT + 1);
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const auto c =
        static_cast<std::size_t>(u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_GRAPHEME_CLUSTER_BREAK));
    classes[u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EXTENDED_PICTOGRAPHIC) ? std::size_t{U_GCB_COUNT} : c]
        .push_back(cp);
  }
  std::erase_if(classes, [](const std::vector<char32_t>& c) { return c.empty(); });
  // Scripts whose consonants join across a virama, and their viramas.
  classes.push_back(
      {0x0915, 0x0937, 0x0995, 0x0A95, 0x0B15, 0x0C15, 0x0D15, 0x094D, 0x09CD, 0x0ACD, 0x0B4D, 0x0C4D, 0x0D4D, 0x200D});
  std::mt19937 random(20261214);
  std::uniform_int_distribution<std::size_t> length(0, 10);
  for (int round = 0; round < 20000; ++round) {
    std::u32string text;
    for (std::size_t n = length(random); n > 0; --n) {
      const auto& pool = classes[std::uniform_int_distribution<std::size_t>(0, classes.size() - 1)(random)];
      text += pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
      if (random() % 3 == 0) text += U"a";
    }
    const std::string utf8 = u::fromUtf32(text);
    const auto views = u::graphemes(utf8);
    ASSERT_EQ(std::vector<std::string>(views.begin(), views.end()), test_support::referenceClusters(utf8)) << round;
    ASSERT_EQ(u::graphemeCount(utf8), views.size()) << round;
  }
}

TEST(Unicode, ClusterRunsTileTheTextAsTheClustersDo) {
  const std::string texts[] = {"",
                               "abc",
                               "a\r\nb\r",
                               "Caf" + eAcute + " " + gaSyllable + hanSyllable + "x",
                               eCombining + gaJamo + family + "z" + flagKR,
                               "\xFF" + hanSyllable + "\xE2\x82"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::string> got;
    u::forEachGraphemeRun(
        text,
        [&](std::size_t begin, std::size_t end) {
          const std::string_view run(text.data() + begin, end - begin);
          ASSERT_TRUE(u::isValidUtf8(run));
          for (const char32_t cp : u::toUtf32(run)) got.push_back(u::fromCodePoint(cp));
        },
        [&](std::size_t begin, std::size_t end) { got.push_back(text.substr(begin, end - begin)); });
    EXPECT_EQ(got, test_support::referenceClusters(text));
  }
}

TEST(Unicode, WorksFromSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<std::size_t> counts(4);
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&counts, t] {
      for (int i = 0; i < 200; ++i) counts[t] += u::graphemeCount(family + hanJamo + "a" + eCombining);
    });
  }
  for (auto& th : threads) th.join();
  for (const std::size_t c : counts) EXPECT_EQ(c, 200u * 4u);
}

TEST(UnicodeLines, SplitsAtEveryLineBreakAndDropsEmptyPieces) {
  using platform::unicode::lines;
  using V = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    V expected;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\rb", {"a", "b"}},
      {"a\vb\fc", {"a", "b", "c"}},
      {"a\u0085b\u2028c\u2029d", {"a", "b", "c", "d"}},
      {"\n\n a \n", {" a "}},
      {"tab\there", {"tab\there"}},
      {"\xE2\x80", {"\xE2\x80"}},  // a cut-off sequence is kept as written
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.text), c.expected) << c.text;
}

TEST(UnicodeLines, IsAsciiChecksEveryByte) {
  using platform::unicode::isAscii;
  EXPECT_TRUE(isAscii(""));
  EXPECT_TRUE(isAscii("plain ascii text, longer than eight bytes"));
  EXPECT_FALSE(isAscii("eight by\xC3\xA9"));
  EXPECT_FALSE(isAscii("\xEA\xB0\x80"));
  EXPECT_FALSE(isAscii("0123456789abcdef\x80"));
}

TEST(UnicodeCharacterClasses, ControlOrFormat) {
  using platform::unicode::isControlOrFormat;
  for (char32_t cp : {U'\0', U'\t', U'\n', U'\r', U'\x1B', U'\x7F', U'\u0085', U'\u009F', U'\u00AD', U'\u200B',
                      U'\u200D', U'\u200E', U'\u202E', U'\u2066', U'\uFEFF', U'\U000E0001'}) {
    EXPECT_TRUE(isControlOrFormat(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  for (char32_t cp :
       {U' ', U'a', U'/', U'%', U'~', U'\u00A0', U'\u00E9', U'\u2028', U'\uAC00', U'\U0001F600', char32_t{0x110000}}) {
    EXPECT_FALSE(isControlOrFormat(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(UnicodeLines, TrimsTabsAndSpaceSeparatorsOnly) {
  using platform::unicode::trimmingTabsAndSpaces;
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", ""},
      {" \t ", ""},
      {"\tcopyPath  ", "copyPath"},
      {"a b", "a b"},                        // inside stays
      {"\u00A0copyPath\u3000", "copyPath"},  // no-break and ideographic spaces
      {"\u2003\u202F\u205Fx\u2009", "x"},    // em, narrow no-break, math spaces
      {"\u200Bx\u200B", "\u200Bx\u200B"},    // zero-width space is a format character
      {"\nx\r", "\nx\r"},                    // line breaks are not spaces here
      {"\u3000\uAC00\u3000", "\uAC00"},      // Korean text itself is kept
      {"x \xE3\x80", "x \xE3\x80"},          // a cut-off tail ends the trimming
      {"\x80 x", "\x80 x"},                  // so does a stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(trimmingTabsAndSpaces(c.text), c.expected) << c.text;

  // The result is a view into the text.
  const std::string_view text = "  word ";
  EXPECT_EQ(trimmingTabsAndSpaces(text).data(), text.data() + 2);
}
