#pragma once
// What an input-method server and its clients say to each other over their
// stream socket. Used by the server and the client; nothing else speaks it.
//
// Frames: a 4-byte big-endian payload length, then the payload, one JSON
// object of at most `maximumPayload` bytes. A frame that breaks these rules
// or a payload that is not one of the messages below, with members of the
// right kinds and ranges, is malformed: the receiver closes the connection.
//
// Messages ("kind", and "id" where a reply is expected; ids are positive):
//   client → server, each answered by a "reply" with the same id:
//     activate, deactivate, commitComposition      → {}
//     recognizedEvents                             → {"mask"}
//     keyDown {"keyCode", "flags", "characters"}   → {"consumed"}
//     menu                                         → {"menu"}
//     menuChoice {"index"} (into the last menu)    → {}
//   server → client, while the client waits for a reply or at any time:
//     insertText {"text", "replacement"}
//     setMarkedText {"text", "selection", "replacement", "underlined"}
//     markedRange, selectedRange (with an id)      → {"range"}
//     length (with an id)                          → {"length"}
// Ranges are [location, length] in UTF-16 units; TextRange::notFound is
// written as it is (the largest 64-bit integer).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/AppKit/Menu.h"
#include "Platform/Events/Event.h"
#include "Platform/InputMethod/TextInputClient.h"

namespace platform::input_method_protocol {

inline constexpr std::size_t headerSize = 4;
inline constexpr std::size_t maximumPayload = 64 * 1024;

struct Message {
  enum class Kind {
    activate,
    deactivate,
    recognizedEvents,
    keyDown,
    commitComposition,
    menu,
    menuChoice,
    insertText,
    setMarkedText,
    markedRange,
    selectedRange,
    length,
    reply,
  };

  Kind kind = Kind::reply;
  std::int64_t id = 0;  // 0 for a call that expects no reply

  // keyDown
  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;
  // keyDown's characters; the text of insertText and setMarkedText
  std::string text;
  // setMarkedText's selection; the replacement of insertText and setMarkedText
  TextRange selection;
  TextRange replacement;
  bool underlined = true;
  // menuChoice
  std::int64_t index = 0;

  // Members of a reply, each present when the request asks for it.
  std::optional<bool> consumed;
  std::optional<EventMask> mask;
  std::optional<TextRange> range;
  std::optional<std::int64_t> length;
  std::optional<Menu> menu;

  bool operator==(const Message&) const = default;
};

// Whether the message kind is a request of the client (answered by the server).
bool isClientRequest(Message::Kind kind);

// The framed bytes of a message; none when its payload would be too large.
std::optional<std::string> encode(const Message& message);
// The message of one payload; none when it is malformed.
std::optional<Message> decode(std::string_view payload);

// Cuts frames out of a byte stream.
class FrameReader {
 public:
  enum class Result { frame, incomplete, malformed };

  void append(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole frame's payload; `incomplete` until one has arrived,
  // `malformed` for a length of 0 or beyond the maximum.
  Result next(std::string& payload);
  // Bytes of a frame not yet complete are waiting.
  bool hasPartialFrame() const { return !buffer_.empty(); }
  std::size_t buffered() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

// One end of a connection (owns the socket): whole frames out, whole
// messages in, each within a time-out of real time. Not thread-safe.
class Endpoint {
 public:
  enum class Received { message, timedOut, closed, malformed };

  explicit Endpoint(int fd);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  int fd() const { return fd_; }
  // False when the message is too large, the peer does not take it within
  // `timeout` seconds, or the connection is broken.
  bool send(const Message& message, double timeout);
  bool sendBytes(std::string_view bytes, double timeout);
  // Writes as much of `bytes` as the socket takes now, without waiting;
  // how many it took, none once the connection is broken.
  std::optional<std::size_t> writeAvailable(std::string_view bytes);
  // The next message, waiting at most `timeout` seconds for it to arrive
  // whole (0: only what has arrived already).
  Received receive(Message& out, double timeout);
  // Reads what has arrived without waiting, up to about one frame beyond
  // what is buffered; false once the peer has closed the connection or it
  // broke.
  bool readAvailable();
  bool hasPartialFrame() const { return reader_.hasPartialFrame(); }
  // Ends the connection both ways; the socket stays open until destruction.
  void shutdown();

 private:
  Received takeBuffered(Message& out);
  int fd_;
  bool open_ = true;
  FrameReader reader_;
};

}  // namespace platform::input_method_protocol
