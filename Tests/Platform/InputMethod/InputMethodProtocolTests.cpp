/*
 * Exercises the input-method wire format: encode turns a Message into an optional framed string
 * with a headerSize-byte header, FrameReader accumulates appended bytes and reports incomplete,
 * frame or malformed, and decode turns a payload into an optional Message. samples() holds one
 * message of each kind and several reply variants, and each must round-trip byte by byte. Other
 * tests check that only text represented objects survive, which header lengths are malformed,
 * which payloads decode refuses, and that garbled payloads and frames yield messages or nothing.
 */
#include "Platform/InputMethod/InputMethodProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/Garbling.h"

namespace platform::input_method_protocol {
namespace {

using Kind = Message::Kind;

// Strips the header from the output of encode, leaving the payload that decode takes.
std::string payloadOf(const std::string& framed) { return framed.substr(headerSize); }

// The menu covers a checked item, a separator, a disabled item and a text represented object. The
// replies cover each optional field on its own.
std::vector<Message> samples() {
  Menu menu{"포멜박스",
            {MenuItem{.title = "자동 변환", .action = "toggleAutoConvert:", .checked = true}, MenuItem::separator(),
             MenuItem{.title = "우선 자판", .enabled = false},
             MenuItem{.title = "2-Set Korean",
                      .action = "selectPrimary:",
                      .representedObject = PlistValue("com.apple.inputmethod.Korean.2SetKorean")}}};
  return {
      {.kind = Kind::activate, .id = 1},
      {.kind = Kind::deactivate, .id = 2},
      {.kind = Kind::recognizedEvents, .id = 3},
      {.kind = Kind::keyDown, .id = 4, .keyCode = 4, .flags = 0x20000, .text = "H"},
      {.kind = Kind::commitComposition, .id = 5},
      {.kind = Kind::menu, .id = 6},
      {.kind = Kind::menuChoice, .id = 7, .index = 3},
      {.kind = Kind::insertText, .text = "한글", .replacement = TextRange::none()},
      {.kind = Kind::setMarkedText,
       .text = "한",
       .selection = {1, 0},
       .replacement = TextRange::none(),
       .underlined = false},
      {.kind = Kind::markedRange, .id = 8},
      {.kind = Kind::selectedRange, .id = 9},
      {.kind = Kind::length, .id = 10},
      {.kind = Kind::reply, .id = 11, .consumed = true},
      {.kind = Kind::reply, .id = 12, .mask = 1024},
      {.kind = Kind::reply, .id = 13, .range = TextRange{3, 2}},
      {.kind = Kind::reply, .id = 14, .length = TextRange::notFound},
      {.kind = Kind::reply, .id = 15, .menu = menu},
  };
}

// Feeding every byte except the last must report incomplete each time. The last byte must yield
// exactly one frame, leave no partial frame, and give a payload that decodes equal to the original
// message.
TEST(InputMethodProtocol, EveryMessageComesBackAsItWasSent) {
  for (const Message& m : samples()) {
    const auto framed = encode(m);
    ASSERT_TRUE(framed);
    FrameReader reader;
    std::string payload;
    // Byte by byte: a frame is whole only with its last byte.
    for (std::size_t i = 0; i + 1 < framed->size(); ++i) {
      reader.append(framed->substr(i, 1));
      ASSERT_EQ(reader.next(payload), FrameReader::Result::incomplete);
    }
    reader.append(framed->substr(framed->size() - 1));
    ASSERT_EQ(reader.next(payload), FrameReader::Result::frame);
    EXPECT_FALSE(reader.hasPartialFrame());
    EXPECT_EQ(decode(payload), m) << payload;
  }
}

// An integer represented object is encoded but comes back as nullopt. The rest of the menu
// survives.
TEST(InputMethodProtocol, OnlyTextRepresentedObjectsTravel) {
  Message m{
      .kind = Kind::reply, .id = 1, .menu = Menu{"m", {MenuItem{.title = "x", .representedObject = PlistValue(5)}}}};
  const auto back = decode(payloadOf(*encode(m)));
  ASSERT_TRUE(back && back->menu);
  EXPECT_EQ(back->menu->items[0].representedObject, std::nullopt);
}

// Each of the three headers must be reported as malformed from the header alone, before any
// payload bytes arrive.
TEST(InputMethodProtocol, FramesOfNoLengthOrBeyondTheMaximumAreMalformed) {
  for (const std::string& header :
       {std::string("\0\0\0\0", 4), std::string("\0\x01\0\x01", 4), std::string("\xff\xff\xff\xff", 4)}) {
    FrameReader reader;
    reader.append(header);
    std::string payload;
    EXPECT_EQ(reader.next(payload), FrameReader::Result::malformed);
  }
  // The largest payload allowed is a frame; a message that needs more is not sent.
  FrameReader reader;
  // Appended rather than concatenated: g++ 12 at -O1 takes `string + string` of this
  // size for an out-of-bounds copy (-Warray-bounds) and -Werror stops the build.
  std::string frame("\0\x01\0\0", 4);
  // This header followed by maximumPayload bytes reads as one whole frame, the largest allowed.
  frame.append(maximumPayload, ' ');
  reader.append(frame);
  std::string payload;
  EXPECT_EQ(reader.next(payload), FrameReader::Result::frame);
  // maximumPayload bytes of text plus the rest of the message cannot fit in one frame, so encode
  // yields nothing.
  EXPECT_FALSE(encode({.kind = Kind::insertText, .text = std::string(maximumPayload, 'x')}));
}

TEST(InputMethodProtocol, PayloadsThatAreNotMessagesAreRefused) {
  // These include non-object JSON, an unknown kind, missing, zero or non-integer IDs, key codes or
  // flags out of range or fractional, a missing field, ranges of the wrong length or sign, fields
  // of the wrong type, an unknown menu item kind, and a byte that is not valid UTF-8 in the text.
  const char* refused[] = {
      "",
      "[]",
      "{}",
      R"({"kind": "shutdown", "id": 1})",
      R"({"kind": "activate"})",
      R"({"kind": "activate", "id": 0})",
      R"({"kind": "activate", "id": "1"})",
      R"({"kind": "keyDown", "id": 1, "keyCode": 65536, "flags": 0, "characters": "a"})",
      R"({"kind": "keyDown", "id": 1, "keyCode": -1, "flags": 0, "characters": "a"})",
      R"({"kind": "keyDown", "id": 1, "keyCode": 0, "flags": -1, "characters": "a"})",
      R"({"kind": "keyDown", "id": 1, "keyCode": 0, "flags": 0})",
      R"({"kind": "keyDown", "id": 1, "keyCode": 0.5, "flags": 0, "characters": "a"})",
      R"({"kind": "menuChoice", "id": 1, "index": -1})",
      R"({"kind": "insertText", "text": "a", "replacement": [1]})",
      R"({"kind": "insertText", "text": "a", "replacement": [-1, 0]})",
      R"({"kind": "insertText", "text": 7, "replacement": [0, 0]})",
      R"({"kind": "setMarkedText", "text": "a", "selection": [0, 0], "replacement": [0, 0]})",
      R"({"kind": "markedRange"})",
      R"({"kind": "reply", "id": 1, "range": [1, 2, 3]})",
      R"({"kind": "reply", "id": 1, "consumed": "yes"})",
      R"({"kind": "reply", "id": 1, "menu": {"title": "m", "items": [{"kind": "submenu"}]}})",
      "{\"kind\": \"insertText\", \"text\": \"\xff\", \"replacement\": [0, 0]}",
  };
  for (const char* payload : refused) EXPECT_FALSE(decode(payload)) << payload;
}

// Seeds differ per message, from m.id + 7. Anything decode accepts must encode again. Garbled
// frames are fed to a FrameReader and decoded for as long as next() keeps returning frames.
TEST(InputMethodProtocol, GarbledPayloadsAndFramesGiveMessagesOrNothing) {
  for (const Message& m : samples()) {
    const std::string framed = *encode(m);
    testing_support::forEachGarbling(payloadOf(framed), static_cast<unsigned>(m.id) + 7,
                                     {.replacedCopies = 200, .randomInputs = 50}, [](const std::string& bytes) {
                                       if (const auto back = decode(bytes)) (void)encode(*back);
                                     });
    testing_support::forEachGarbling(framed, 3, {.replacedCopies = 100, .randomInputs = 20},
                                     [](const std::string& bytes) {
                                       FrameReader reader;
                                       reader.append(bytes);
                                       std::string payload;
                                       while (reader.next(payload) == FrameReader::Result::frame) (void)decode(payload);
                                     });
  }
}

}  // namespace
}  // namespace platform::input_method_protocol
