/*
 * Turns protocol messages into framed JSON and back, and moves frames over a nonblocking stream
 * socket. encode writes the members a message's kind uses and prefixes the payload with its length
 * in four big-endian bytes; FrameReader cuts such frames back out of a byte buffer, and decode
 * checks each member's presence and range, answering none for anything malformed. Endpoint owns
 * the socket: sends loop over partial writes until a deadline, reads fill the FrameReader at most
 * about one frame ahead, and receive alternates between taking buffered frames, reading and
 * waiting with poll.
 */
#include "Platform/InputMethod/InputMethodProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>

#include <array>
#include <limits>
#include <utility>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/Sockets.h"

namespace platform::input_method_protocol {

namespace {

using Kind = Message::Kind;
// The upper bound of every integer read from the wire, so TextRange::notFound, the largest 64-bit
// integer, survives a round trip.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// One name for each of the 13 kinds, searched in both directions; nameOf and kindNamed rely on
// every kind being listed once.
constexpr std::array<std::pair<Kind, const char*>, 13> kindNames{{
    {Kind::activate, "activate"},
    {Kind::deactivate, "deactivate"},
    {Kind::recognizedEvents, "recognizedEvents"},
    {Kind::keyDown, "keyDown"},
    {Kind::commitComposition, "commitComposition"},
    {Kind::menu, "menu"},
    {Kind::menuChoice, "menuChoice"},
    {Kind::insertText, "insertText"},
    {Kind::setMarkedText, "setMarkedText"},
    {Kind::markedRange, "markedRange"},
    {Kind::selectedRange, "selectedRange"},
    {Kind::length, "length"},
    {Kind::reply, "reply"},
}};

const char* nameOf(Kind kind) {
  for (const auto& [k, name] : kindNames) {
    if (k == kind) return name;
  }
  return "reply";
}

std::optional<Kind> kindNamed(const std::string& name) {
  for (const auto& [k, n] : kindNames) {
    if (name == n) return k;
  }
  return std::nullopt;
}

// The kinds whose messages must carry an id: the client's requests and the server's three queries.
// insertText and setMarkedText carry none, so decode leaves their id at 0.
bool expectsReply(Kind kind) {
  return isClientRequest(kind) || kind == Kind::markedRange || kind == Kind::selectedRange || kind == Kind::length;
}

json::Value rangeValue(TextRange r) { return json::Value::array({r.location, r.length}); }

// Requires an array of exactly two integers, each from 0 to the largest 64-bit integer; [3, -1] or
// [1, 2, 3] throws a DecodeError naming the path of the element or member at fault.
TextRange readRange(const json::ObjectReader& reader, std::string_view key) {
  const json::Value& value = reader.array(key);
  const std::string path = json::memberPath(reader.path(), key);
  if (value.size() != 2) throw json::DecodeError(path, "must hold a location and a length");
  return {json::asInteger(value[0], 0, int64Max, json::elementPath(path, 0)),
          json::asInteger(value[1], 0, int64Max, json::elementPath(path, 1))};
}

json::Value menuValue(const Menu& menu) {
  json::Value items = json::Value::array();
  for (const MenuItem& item : menu.items) {
    // Separators carry the same members as items, so readMenu can require all of them for every
    // entry.
    json::Value entry{{"kind", item.isSeparator() ? "separator" : "item"},
                      {"title", item.title},
                      {"action", item.action},
                      {"keyEquivalent", item.keyEquivalent},
                      {"enabled", item.enabled},
                      {"checked", item.checked}};
    // Only text travels: the server acts on its own copy of the menu.
    if (item.representedObject && item.representedObject->text() != nullptr) {
      entry["representedObject"] = *item.representedObject->text();
    }
    items.push_back(std::move(entry));
  }
  return json::Value{{"title", menu.title}, {"items", std::move(items)}};
}

// Every member but representedObject is required; a missing one, or a kind other than item or
// separator, throws, and decode turns that into none.
Menu readMenu(const json::ObjectReader& reader) {
  Menu menu;
  menu.title = reader.text("title");
  for (const json::ObjectReader& entry : reader.objects("items")) {
    MenuItem item;
    const std::string kind = entry.text("kind");
    if (kind == "separator") {
      item.kind = MenuItem::Kind::separator;
    } else if (kind != "item") {
      throw json::DecodeError(json::memberPath(entry.path(), "kind"), "unknown menu item kind");
    }
    item.title = entry.text("title");
    item.action = entry.text("action");
    item.keyEquivalent = entry.text("keyEquivalent");
    item.enabled = entry.boolean("enabled");
    item.checked = entry.boolean("checked");
    if (auto represented = entry.optionalText("representedObject")) item.representedObject = PlistValue(*represented);
    menu.items.push_back(std::move(item));
  }
  return menu;
}

}  // namespace

bool isClientRequest(Kind kind) {
  switch (kind) {
    case Kind::activate:
    case Kind::deactivate:
    case Kind::recognizedEvents:
    case Kind::keyDown:
    case Kind::commitComposition:
    case Kind::menu:
    case Kind::menuChoice: return true;
    default: return false;
  }
}

// An id of 0 is left out; since decode requires an id of 1 or more for requests, queries and
// replies, those must be given one before sending.
std::optional<std::string> encode(const Message& m) {
  json::Value v{{"kind", nameOf(m.kind)}};
  if (m.id != 0) v["id"] = m.id;
  switch (m.kind) {
    case Kind::keyDown:
      v["keyCode"] = m.keyCode;
      v["flags"] = m.flags;
      v["characters"] = m.text;
      break;
    case Kind::menuChoice: v["index"] = m.index; break;
    case Kind::insertText:
      v["text"] = m.text;
      v["replacement"] = rangeValue(m.replacement);
      break;
    case Kind::setMarkedText:
      v["text"] = m.text;
      v["selection"] = rangeValue(m.selection);
      v["replacement"] = rangeValue(m.replacement);
      v["underlined"] = m.underlined;
      break;
    case Kind::reply:
      if (m.consumed) v["consumed"] = *m.consumed;
      if (m.mask) v["mask"] = *m.mask;
      if (m.range) v["range"] = rangeValue(*m.range);
      if (m.length) v["length"] = *m.length;
      if (m.menu) v["menu"] = menuValue(*m.menu);
      break;
    default: break;
  }
  const std::string payload = json::encode(v);
  if (payload.empty() || payload.size() > maximumPayload) return std::nullopt;
  std::string framed(headerSize, '\0');
  const auto size = static_cast<std::uint32_t>(payload.size());
  // Writes the length most significant byte first: a 300-byte payload, 0x0000012C, gets the header
  // bytes 00 01 2C preceded by 00.
  for (std::size_t i = 0; i < headerSize; ++i) {
    framed[i] = static_cast<char>((size >> (8 * (headerSize - 1 - i))) & 0xFF);
  }
  return framed + payload;
}

std::optional<Message> decode(std::string_view payload) {
  const auto value = json::parse(payload);
  if (!value) return std::nullopt;
  // Reader failures surface as DecodeError and are caught below, so decode answers none instead of
  // throwing.
  try {
    const json::ObjectReader reader(*value);
    Message m;
    const auto kind = kindNamed(reader.text("kind"));
    if (!kind) return std::nullopt;
    m.kind = *kind;
    if (expectsReply(m.kind) || m.kind == Kind::reply) m.id = reader.integer("id", 1, int64Max);
    switch (m.kind) {
      case Kind::keyDown:
        m.keyCode = static_cast<std::uint16_t>(reader.integer("keyCode", 0, 0xFFFF));
        m.flags = static_cast<std::uint64_t>(reader.integer("flags", 0, int64Max));
        m.text = reader.text("characters");
        break;
      case Kind::menuChoice: m.index = reader.integer("index", 0, int64Max); break;
      case Kind::insertText:
        m.text = reader.text("text");
        m.replacement = readRange(reader, "replacement");
        break;
      case Kind::setMarkedText:
        m.text = reader.text("text");
        m.selection = readRange(reader, "selection");
        m.replacement = readRange(reader, "replacement");
        m.underlined = reader.boolean("underlined");
        break;
      case Kind::reply:
        // Every reply member is optional, and which ones are present is not checked against the
        // request being answered.
        m.consumed = reader.optionalBoolean("consumed");
        if (reader.contains("mask")) m.mask = static_cast<EventMask>(reader.integer("mask", 0, int64Max));
        if (reader.contains("range")) m.range = readRange(reader, "range");
        if (reader.contains("length")) m.length = reader.integer("length", 0, int64Max);
        if (auto menu = reader.optionalObject("menu")) m.menu = readMenu(*menu);
        break;
      default: break;
    }
    return m;
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

// Reads the header without consuming anything: an incomplete frame leaves the buffer for the next
// append, and a zero or oversized length is reported malformed, also unconsumed. A whole frame
// removes its header and payload, leaving any later bytes for the next call.
FrameReader::Result FrameReader::next(std::string& payload) {
  if (buffer_.size() < headerSize) return Result::incomplete;
  std::uint32_t size = 0;
  for (std::size_t i = 0; i < headerSize; ++i) size = (size << 8) | static_cast<unsigned char>(buffer_[i]);
  if (size == 0 || size > maximumPayload) return Result::malformed;
  if (buffer_.size() < headerSize + size) return Result::incomplete;
  payload.assign(buffer_, headerSize, size);
  buffer_.erase(0, headerSize + size);
  return Result::frame;
}

namespace {

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool waitFor(int fd, short events, double deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    // The wait is recomputed from the deadline on each pass, so a signal interrupting poll does
    // not extend it.
    const int n = ::poll(&p, 1, sockets::millisecondsUntil(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

Endpoint::Endpoint(int fd) : fd_(fd) {}

Endpoint::~Endpoint() {
  if (fd_ >= 0) ::close(fd_);
}

void Endpoint::shutdown() {
  // Runs once; afterwards open_ is false, so sends and reads fail while frames already buffered
  // can still be taken by receive.
  if (!open_) return;
  open_ = false;
  ::shutdown(fd_, SHUT_RDWR);
}

bool Endpoint::send(const Message& message, double timeout) {
  const auto bytes = encode(message);
  return bytes && sendBytes(*bytes, timeout);
}

bool Endpoint::sendBytes(std::string_view bytes, double timeout) {
  if (!open_) return false;
  const double deadline = systemUptime() + timeout;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE signal.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // When the socket is full, waits for room until the single deadline of the whole call; a
    // return of 0 or any other error fails, possibly after part of the bytes went out.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd_, POLLOUT, deadline)) continue;
    return false;
  }
  return true;
}

std::optional<std::size_t> Endpoint::writeAvailable(std::string_view bytes) {
  if (!open_) return std::nullopt;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full socket ends the loop with the count written so far; the caller keeps the rest for a
    // later call.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return std::nullopt;
  }
  return written;
}

bool Endpoint::readAvailable() {
  if (!open_) return false;
  char buffer[16384];
  // A frame and a bit at a time: what a flooding peer sends waits in the
  // socket, not in memory.
  while (reader_.buffered() < headerSize + maximumPayload) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      reader_.append(std::string_view(buffer, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  return true;
}

Endpoint::Received Endpoint::takeBuffered(Message& out) {
  std::string payload;
  switch (reader_.next(payload)) {
    // No whole frame yet is reported as timedOut, which receive takes to mean keep reading.
    case FrameReader::Result::incomplete: return Received::timedOut;
    case FrameReader::Result::malformed: return Received::malformed;
    case FrameReader::Result::frame: break;
  }
  auto message = decode(payload);
  if (!message) return Received::malformed;
  out = std::move(*message);
  return Received::message;
}

Endpoint::Received Endpoint::receive(Message& out, double timeout) {
  const double deadline = systemUptime() + timeout;
  for (;;) {
    // Frames already buffered come first, even after shutdown. Taking again after readAvailable
    // delivers data that arrived together with the peer's close before closed is reported.
    if (const Received r = takeBuffered(out); r != Received::timedOut) return r;
    if (!open_) return Received::closed;
    const bool alive = readAvailable();
    if (const Received r = takeBuffered(out); r != Received::timedOut) return r;
    if (!alive) return Received::closed;
    if (!waitFor(fd_, POLLIN, deadline)) return Received::timedOut;
  }
}

}  // namespace platform::input_method_protocol
