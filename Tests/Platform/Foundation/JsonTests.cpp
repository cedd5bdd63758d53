/*
 * Checks platform::json. parse returns a result that converts to bool and holds either a Value or
 * an error() with a message. encode writes a Value with object keys sorted, or an OrderedValue in
 * insertion order, compactly or indented. ObjectReader wraps an object for strict typed reads that
 * throw DecodeError naming the dotted, indexed path of the member and the mismatch. Free functions
 * such as findMember, textValue and elements read leniently through pointers and give nothing for
 * missing or other-kind values. Fuzz tests require any parsed value to encode and reparse equal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Platform/Foundation/JsonValue.h"

namespace js = platform::json;
using js::Kind;

namespace {

// The error a read throws; none when it throws nothing.
std::optional<js::DecodeError> decodeErrorOf(const std::function<void()>& read) {
  // Only DecodeError is caught; any other exception leaves the helper, and gtest then fails the
  // test.
  try {
    read();
  } catch (const js::DecodeError& e) {
    // Returns a copy of the thrown error, so its what(), path() and problem() can still be checked
    // after the handler ends.
    return e;
  }
  return std::nullopt;
}

}  // namespace

// A number without a fraction or exponent that fits 64 bits has integer kind. isInteger holds only
// for those that fit a signed 64-bit value, so 2^63 is integer kind yet not isInteger, and 2^64
// becomes a real.
TEST(Json, KindsTable) {
  struct Row {
    const char* text;
    Kind kind;
    bool integer;
  };
  const Row rows[] = {
      {"null", Kind::null, false},
      {"true", Kind::boolean, false},
      {"1", Kind::integer, true},
      {"-0", Kind::integer, true},
      {"1.0", Kind::real, false},
      {"1e2", Kind::real, false},
      {"9223372036854775807", Kind::integer, true},
      {"9223372036854775808", Kind::integer, false},  // only fits unsigned
      {"18446744073709551616", Kind::real, false},    // past 64 bits
      {"\"1\"", Kind::text, false},
      {"[]", Kind::array, false},
      {"{}", Kind::object, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto v = js::parse(r.text);
    // ASSERT, so *v is never read from a failed parse; the parse message is shown on failure.
    ASSERT_TRUE(v) << v.error().message;
    EXPECT_EQ(js::kindOf(*v), r.kind);
    EXPECT_EQ(js::isInteger(*v), r.integer);
    EXPECT_EQ(js::isNumber(*v), r.kind == Kind::integer || r.kind == Kind::real);
  }
}

// Each bad text must fail with a non-empty message free of the underlying library's bracketed
// exception tag. The list covers truncation, trailing commas, comments, single quotes, an invalid
// UTF-8 byte, a missing colon, trailing data, NaN, a leading zero, a lone surrogate escape and an
// exponent past the double range.
TEST(Json, ParseFailuresSayWhy) {
  const char* bad[] = {"",          "{",     "[1,]", "{\"a\":1,}", "// c\n1",     "'a'",  "\"\xFF\"",
                       "{\"a\" 1}", "[1] x", "NaN",  "01",         "\"\\uD800\"", "1e400"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    const auto v = js::parse(text);
    ASSERT_FALSE(v);
    EXPECT_FALSE(v.error().message.empty());
    EXPECT_EQ(v.error().message.find("[json.exception"), std::string::npos);
  }
  // Nesting too deep fails with a message naming nesting, while 512 levels are still accepted.
  const auto deep = js::parse(std::string(100000, '['));
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().message.find("nesting"), std::string::npos);
  EXPECT_TRUE(js::parse(std::string(512, '[') + std::string(512, ']')));
  // Brackets inside strings do not count towards the depth.
  EXPECT_TRUE(js::parse("\"" + std::string(1000, '[') + "\""));
  // An escaped solidus is accepted.
  EXPECT_EQ(js::parse(R"("a\/b")")->get<std::string>(), "a/b");
}

// Keys sort by their bytes, so uppercase B precedes a and b, and é comes last because its UTF-8
// starts above any ASCII byte. Objects inside arrays are sorted too. The solidus is written
// unescaped, and pretty output indents by two spaces with a space after each colon.
TEST(Json, EncodingSortsKeysAtEveryDepth) {
  const auto v = js::parse(R"({"b":1,"a":{"z":[{"y":1,"x":2}],"c":"/"},"B":true,"\u00e9":0.5})");
  ASSERT_TRUE(v);
  EXPECT_EQ(js::encode(*v), R"({"B":true,"a":{"c":"/","z":[{"x":2,"y":1}]},"b":1,"é":0.5})");
  EXPECT_EQ(js::encode(*v, js::Style::pretty),
            "{\n"
            "  \"B\": true,\n"
            "  \"a\": {\n"
            "    \"c\": \"/\",\n"
            "    \"z\": [\n"
            "      {\n"
            "        \"x\": 2,\n"
            "        \"y\": 1\n"
            "      }\n"
            "    ]\n"
            "  },\n"
            "  \"b\": 1,\n"
            "  \"é\": 0.5\n"
            "}");
}

TEST(Json, EncodingOfScalars) {
  struct Row {
    js::Value value;
    const char* text;
  };
  const Row rows[] = {
      {js::Value(1.0), "1.0"},
      {js::Value(0.1), "0.1"},
      {js::Value(-3), "-3"},
      {js::Value("tab\tnl\nquote\"back\\ctl\x01"), R"("tab\tnl\nquote\"back\\ctl\u0001")"},
      {js::Value("\xED\x95\x9C"), "\"\xED\x95\x9C\""},
      {js::Value("bad\xFF"), "\"bad\xEF\xBF\xBD\""},
      {js::Value::array(), "[]"},
      {js::Value::object(), "{}"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(js::encode(r.value), r.text);
    // Scalars and empty containers have no line breaks to add, so pretty output must equal
    // compact.
    EXPECT_EQ(js::encode(r.value, js::Style::pretty), r.text);
  }
  // A writer that must not alter text refuses it instead, deep in the
  // document too, and says which byte without the library's tag.
  const js::Value nested{{"ok", "caf\xC3\xA9"}, {"list", {"a", "bad\xFF"}}};
  // The default writer substitutes for the bad byte even though it is nested inside the list
  // member.
  EXPECT_NE(js::encode(nested).find("bad\xEF\xBF\xBD"), std::string::npos);
  try {
    (void)js::encode(nested, js::Style::pretty, js::IllFormedText::refuse);
    // Reached only if refuse writes the text instead of throwing.
    ADD_FAILURE() << "ill-formed text was written";
  } catch (const std::invalid_argument& e) {
    // The index counts bytes within the offending string: b, a, d, then 0xFF at 3.
    EXPECT_EQ(std::string(e.what()), "invalid UTF-8 byte at index 3: 0xFF");
  }
  // Well-formed text passes refuse unchanged.
  EXPECT_EQ(js::encode(js::Value{{"ok", "caf\xC3\xA9"}}, js::Style::compact, js::IllFormedText::refuse),
            "{\"ok\":\"caf\xC3\xA9\"}");
  // OrderedValue keeps keys in insertion order, so z stays before a where Value would sort them.
  js::OrderedValue ordered;
  ordered["z"] = 1;
  ordered["a"] = 2;
  EXPECT_EQ(js::encode(ordered), R"({"z":1,"a":2})");
}

// integer with two bounds also checks an inclusive range, and number accepts an integer such as 1
// as 1.0. contains counts a null member as present. Optional reads treat null like absence but
// still throw for a present member of another kind.
TEST(Json, ObjectReaderReadsStrictly) {
  const auto v = js::parse(R"({
    "name": "Rule", "enabled": true, "keyCode": 55, "ratio": 1, "delay": 0.25,
    "nothing": null, "tags": ["a", "b"],
    "trigger": {"kind": "tap", "key": {"code": 1.0}},
    "rules": [{"id": 1}, {"id": "two"}]
  })");
  ASSERT_TRUE(v);
  const js::ObjectReader root(*v);
  EXPECT_EQ(root.text("name"), "Rule");
  EXPECT_TRUE(root.boolean("enabled"));
  EXPECT_EQ(root.integer("keyCode"), 55);
  EXPECT_EQ(root.integer("keyCode", 0, 65535), 55);
  EXPECT_EQ(root.number("ratio"), 1.0);
  EXPECT_EQ(root.number("delay"), 0.25);
  EXPECT_EQ(root.texts("tags"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(root.object("trigger").text("kind"), "tap");
  EXPECT_TRUE(root.contains("nothing"));
  EXPECT_FALSE(root.contains("absent"));
  EXPECT_EQ(root.optionalText("absent"), std::nullopt);
  EXPECT_EQ(root.optionalText("nothing"), std::nullopt);
  EXPECT_EQ(root.optionalInteger("keyCode"), 55);
  EXPECT_FALSE(root.optionalObject("nothing"));

  struct Row {
    const char* name;
    std::function<void()> read;
    const char* message;
  };
  // Each failing read must throw DecodeError. Its message is the path, with nested names joined by
  // dots and array indices in brackets, followed by what was expected and what was found. A real
  // such as 1.0 is never taken as an integer.
  const Row rows[] = {
      {"missing", [&] { root.text("absent"); }, "absent: missing"},
      {"null is not a value", [&] { root.boolean("nothing"); }, "nothing: expected a boolean, found null"},
      {"number for bool", [&] { root.boolean("keyCode"); }, "keyCode: expected a boolean, found an integer"},
      {"text for integer", [&] { root.integer("name"); }, "name: expected an integer, found a string"},
      {"real is not integer", [&] { root.integer("delay"); }, "delay: expected an integer, found a real number"},
      {"1.0 is not integer", [&] { root.object("trigger").object("key").integer("code"); },
       "trigger.key.code: expected an integer, found a real number"},
      {"out of range", [&] { root.integer("keyCode", 0, 50); }, "keyCode: expected an integer from 0 to 50, found 55"},
      {"optional of wrong kind", [&] { root.optionalText("enabled"); }, "enabled: expected a string, found a boolean"},
      {"element of wrong kind", [&] { root.objects("rules")[1].integer("id"); },
       "rules[1].id: expected an integer, found a string"},
      {"array element not text", [&] { root.texts("rules"); }, "rules[0]: expected a string, found an object"},
      {"not an object", [&] { root.object("tags"); }, "tags: expected an object, found an array"},
      {"not an array", [&] { root.array("name"); }, "name: expected an array, found a string"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto error = decodeErrorOf(r.read);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), r.message);
  }
  // The constructor refuses anything but an object, and integer refuses a value above the signed
  // 64-bit maximum.
  EXPECT_THROW(js::ObjectReader(js::Value(3)), js::DecodeError);
  const auto big = js::parse("{\"n\": 18446744073709551615}");
  EXPECT_THROW(js::ObjectReader(*big).integer("n"), js::DecodeError);
}

TEST(Json, NumbersAsIntegers) {
  // integerValue is the strict reading of stored files; wholeNumber also
  // takes reals without a fraction, as outside reports write them.
  struct Row {
    const char* text;
    std::optional<std::int64_t> integer;
    std::optional<std::int64_t> whole;
  };
  // 2^63 has no int64 reading in either form, but -2^63 written as a real converts exactly to
  // INT64_MIN. 1e300 and -2.5 have no whole int64 value, and non-numbers give nothing.
  const Row rows[] = {
      {"0", 0, 0},
      {"-0", 0, 0},
      {"42", 42, 42},
      {"-9223372036854775808", INT64_MIN, INT64_MIN},
      {"9223372036854775807", INT64_MAX, INT64_MAX},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"18446744073709551615", std::nullopt, std::nullopt},
      {"5.0", std::nullopt, 5},
      {"5e0", std::nullopt, 5},
      {"-2.5", std::nullopt, std::nullopt},
      {"9223372036854775808.0", std::nullopt, std::nullopt},
      {"-9223372036854775808.0", std::nullopt, INT64_MIN},
      {"1e300", std::nullopt, std::nullopt},
      {"\"5\"", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto v = js::parse(r.text);
    ASSERT_TRUE(v);
    EXPECT_EQ(js::integerValue(*v), r.integer);
    EXPECT_EQ(js::wholeNumber(*v), r.whole);
    // isInteger agrees with the strict reading in every row.
    EXPECT_EQ(js::isInteger(*v), r.integer.has_value());
  }
}

// unsignedInteger covers the whole 64-bit unsigned range. parsed maps a string member through a
// function returning optional, and fails with "expected" plus the given description when that
// yields nothing. optionalParsed gives nullopt for null or missing. list requires an array of
// objects and maps each through a reader into a vector.
TEST(Json, RecordsReadThroughTypedMembers) {
  const auto v = js::parse(R"({
    "version": 1, "event": 18446744073709551615, "negative": -1,
    "entries": [{"kind": "tap", "id": 1}, {"kind": "hold", "id": 2}, {"kind": "flick", "id": 3}],
    "loose": {"report": [{"a": 1}, {"b": 2}], "mixed": [{"a": 1}, 2]},
    "nothing": null
  })");
  ASSERT_TRUE(v);
  const js::ObjectReader root(*v);
  enum class Kind2 { tap, hold };
  // Accepts only two names, so "flick" in the third entry makes a strict parse fail.
  const auto kind = [](std::string_view raw) -> std::optional<Kind2> {
    if (raw == "tap") return Kind2::tap;
    if (raw == "hold") return Kind2::hold;
    return std::nullopt;
  };
  EXPECT_EQ(root.unsignedInteger("event"), 18446744073709551615ull);
  EXPECT_EQ(root.objects("entries")[1].parsed("kind", kind, "a gesture"), Kind2::hold);
  EXPECT_EQ(root.optionalParsed("nothing", kind, "a gesture"), std::nullopt);
  EXPECT_EQ(root.optionalParsed("absent", kind, "a gesture"), std::nullopt);
  const auto ids = root.list("entries", [](const js::ObjectReader& e) { return e.integer("id"); });
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));

  // Lenient lookups skip what strict reads would refuse.
  EXPECT_TRUE(js::isArrayOfObjects(js::findMember(root.value(), "entries")));
  EXPECT_TRUE(js::isArrayOfObjects(js::findMember(root.member("loose"), "report")));
  EXPECT_FALSE(js::isArrayOfObjects(js::findMember(root.member("loose"), "mixed")));
  EXPECT_FALSE(js::isArrayOfObjects(js::findMember(root.member("loose"), "absent")));
  EXPECT_EQ(js::findMember(root.member("entries"), "kind"), nullptr);  // not an object
  const js::Value empty = js::Value::array();
  EXPECT_TRUE(js::isArrayOfObjects(&empty));

  struct Row {
    const char* name;
    std::function<void()> read;
    const char* path;
    const char* problem;
  };
  // Each error is checked as a separate path and problem, and as their join with ": " in what().
  // fail lets decoding code report its own problem at a member's path.
  const Row rows[] = {
      {"unknown raw text",
       [&] { root.list("entries", [&](const js::ObjectReader& e) { return e.parsed("kind", kind, "a gesture"); }); },
       "entries[2].kind", "expected a gesture"},
      {"raw text of the wrong kind", [&] { root.parsed("version", kind, "a gesture"); }, "version",
       "expected a string, found an integer"},
      {"unsigned refuses negatives", [&] { root.unsignedInteger("negative"); }, "negative",
       "expected an integer from 0 to 18446744073709551615, found -1"},
      {"int64 refuses past 2^63", [&] { root.integer("event"); }, "event", "integer 18446744073709551615 is too large"},
      {"a decoder's own check", [&] { root.object("loose").fail("report", "unknown report"); }, "loose.report",
       "unknown report"},
      {"list of non-objects", [&] { root.object("loose").list("mixed", [](const js::ObjectReader&) { return 0; }); },
       "loose.mixed[1]", "expected an object, found an integer"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto error = decodeErrorOf(r.read);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path(), r.path);
    EXPECT_EQ(error->problem(), r.problem);
    EXPECT_EQ(std::string(error->what()), std::string(r.path) + ": " + r.problem);
  }
}

// Each lenient helper takes a possibly null pointer and gives nothing for null, missing or other
// kinds. textValue gives a string only for text. numberValue gives a double for integers and reals
// but not for numeric text. elements gives pointers to each array element, and members gives key
// and pointer pairs. Keys come sorted by byte, the empty key first.
TEST(Json, LenientReadsGiveNothingForOtherKinds) {
  struct Row {
    const char* text;  // none: a member that is missing
    const char* textValue;
    std::optional<double> number;
    std::size_t elementCount;
    std::vector<std::string> memberKeys;  // in the order they come
  };
  const Row rows[] = {
      {nullptr, nullptr, std::nullopt, 0, {}},
      {"null", nullptr, std::nullopt, 0, {}},
      {R"("x")", "x", std::nullopt, 0, {}},
      {R"("5")", "5", std::nullopt, 0, {}},
      {"5", nullptr, 5.0, 0, {}},
      {"-2.5", nullptr, -2.5, 0, {}},
      {"18446744073709551615", nullptr, 18446744073709551615.0, 0, {}},
      {"true", nullptr, std::nullopt, 0, {}},
      {R"([1, "a", {}])", nullptr, std::nullopt, 3, {}},
      {R"({"b": 1, "a": [2], "": null})", nullptr, std::nullopt, 0, {"", "a", "b"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text ? r.text : "missing");
    std::optional<js::Value> parsed;
    if (r.text) {
      const auto read = js::parse(r.text);
      ASSERT_TRUE(read) << read.error().message;
      parsed = *read;
    }
    // A null pointer stands for a missing member.
    const js::Value* value = parsed ? &*parsed : nullptr;
    const std::string* text = js::textValue(value);
    EXPECT_EQ(text ? std::optional<std::string>(*text) : std::nullopt,
              r.textValue ? std::optional<std::string>(r.textValue) : std::nullopt);
    EXPECT_EQ(js::numberValue(value), r.number);
    const std::vector<const js::Value*> elements = js::elements(value);
    EXPECT_EQ(elements.size(), r.elementCount);
    // Elements must be the stored elements' addresses, not copies; this loop runs only for arrays,
    // so value is non-null here.
    for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(elements[i], &(*value)[i]);
    std::vector<std::string> keys;
    for (const auto& [key, member] : js::members(value)) {
      keys.emplace_back(key);
      // Each member pointer must be the one findMember returns for its key.
      EXPECT_EQ(member, js::findMember(*value, key));
    }
    EXPECT_EQ(keys, r.memberKeys);
  }
}

TEST(Json, RandomAndTruncatedInputsNeverCrash) {
  const std::string sample = R"({"a":[1,2.5,"x\u00e9\"",{"b":null,"c":[true,false]}],"d":"\/\\","e":-1e-3})";
  // Every prefix of a sample with escapes and nested containers is parsed, and any that parses
  // must also encode in the pretty style.
  for (std::size_t n = 0; n <= sample.size(); ++n) {
    const auto v = js::parse(sample.substr(0, n));
    if (v) (void)js::encode(*v, js::Style::pretty);
  }
  std::mt19937 random(7);
  // The alphabet ends in two non-ASCII bytes; sizeof alphabet - 2 keeps the terminating NUL out of
  // the draw.
  const char alphabet[] = "{}[]\",:0123456789.eE+-tfnul\\ \x80\xFF";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2), length(0, 60);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (std::size_t i = length(random); i > 0; --i) text += alphabet[pick(random)];
    if (const auto v = js::parse(text)) {
      // Any accepted text must come back unchanged through a compact encode and a second parse.
      EXPECT_EQ(js::parse(js::encode(*v)), v);
    } else {
      EXPECT_FALSE(v.error().message.empty());
    }
  }
}
