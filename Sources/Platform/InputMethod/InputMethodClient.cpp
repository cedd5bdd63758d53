/*
 * Connects a text-input client to an input-method server over a local stream socket, sends the
 * client's requests and answers the server's calls on the client's text. Each request takes the
 * next id and waits for the reply with that id, carrying out any server calls that arrive
 * meanwhile; serve handles such calls between requests. A failure, a time-out or an unexpected
 * message ends the connection for good, and every later request answers none. TextFieldClient
 * adapts a simulated text field to the text-input interface these calls act on.
 */
#include <cerrno>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Sockets.h"
#include "Platform/InputMethod/InputMethodProtocol.h"
#include "Platform/InputMethod/InputMethodServerControl.h"
#include "Platform/InputMethod/TextInputClient.h"

namespace platform {

namespace {

using input_method_protocol::Endpoint;
using input_method_protocol::Message;
using Kind = Message::Kind;

const Logger& clientLog() {
  static const Logger log{"net.pommelfield.pommelbox", "InputMethodClient"};
  return log;
}

// A range at TextRange::notFound becomes no replacement at all, rather than a location handed to
// the field.
std::optional<AXRange> replacementOf(TextRange range) {
  if (range.isNotFound()) return std::nullopt;
  return AXRange{range.location, range.length};
}

class TextFieldClient final : public TextInputClient {
 public:
  explicit TextFieldClient(std::shared_ptr<SimulatedTextField> field) : field_(std::move(field)) {}

  void insertText(const std::string& text, TextRange replacement) override {
    field_->insertText(text, replacementOf(replacement));
  }
  void setMarkedText(const std::string& text, TextRange selection, TextRange replacement, bool underlined) override {
    field_->setMarkedText(text, {selection.location, selection.length}, replacementOf(replacement), underlined);
  }
  TextRange markedRange() override {
    const auto marked = field_->markedRange();
    // No marked text goes back as {notFound, 0}, the protocol's way of writing no range.
    return marked ? TextRange{marked->location, marked->length} : TextRange{TextRange::notFound, 0};
  }
  TextRange selectedRange() override { return {field_->selection().location, field_->selection().length}; }
  std::int64_t length() override { return field_->length(); }

 private:
  std::shared_ptr<SimulatedTextField> field_;
};

}  // namespace

std::shared_ptr<TextInputClient> textInputClient(std::shared_ptr<SimulatedTextField> field) {
  return std::make_shared<TextFieldClient>(std::move(field));
}

struct InputMethodClient::State {
  State(int fd, std::shared_ptr<TextInputClient> t, double seconds)
      : endpoint(fd), text(std::move(t)), timeout(seconds) {}

  Endpoint endpoint;
  std::shared_ptr<TextInputClient> text;
  double timeout;
  // Starts at 1 because the decoder refuses ids below 1; each request takes the next, and its
  // reply is matched by it.
  std::int64_t nextRequest = 1;
  // Never turns true again once false: later requests answer none without touching the socket.
  bool connected = true;

  void disconnect() {
    connected = false;
    endpoint.shutdown();
  }

  // Carries out one call of the server; false for anything that is not one.
  bool carryOut(const Message& call) {
    // Insertions and marked text expect no reply and return before one is built; the three queries
    // each fill one member and send it under the call's id. A failed send drops the connection yet
    // still counts as carried out. Client requests and replies fall to default and return false.
    Message reply{.kind = Kind::reply, .id = call.id};
    switch (call.kind) {
      case Kind::insertText: text->insertText(call.text, call.replacement); return true;
      case Kind::setMarkedText:
        text->setMarkedText(call.text, call.selection, call.replacement, call.underlined);
        return true;
      case Kind::markedRange: reply.range = text->markedRange(); break;
      case Kind::selectedRange: reply.range = text->selectedRange(); break;
      case Kind::length: reply.length = text->length(); break;
      default: return false;
    }
    if (!endpoint.send(reply, timeout)) disconnect();
    return true;
  }

  std::optional<Message> request(Message message) {
    if (!connected) return std::nullopt;
    message.id = nextRequest++;
    if (!endpoint.send(message, timeout)) {
      disconnect();
      return std::nullopt;
    }
    // One deadline covers the whole wait, calls carried out on the way included: with a 2-second
    // timeout and a call handled after 1.5 seconds, 0.5 seconds remain for the reply.
    const double deadline = systemUptime() + timeout;
    while (connected) {
      Message incoming;
      if (endpoint.receive(incoming, std::max(0.0, deadline - systemUptime())) != Endpoint::Received::message) break;
      if (incoming.kind == Kind::reply && incoming.id == message.id) return incoming;
      // A reply with another id, or a call carryOut refuses, ends the connection, as does any
      // receive result other than a message.
      if (incoming.kind == Kind::reply || !carryOut(incoming)) break;
    }
    disconnect();
    return std::nullopt;
  }
};

InputMethodClient::InputMethodClient(std::unique_ptr<State> state) : state_(std::move(state)) {}
InputMethodClient::~InputMethodClient() = default;

std::unique_ptr<InputMethodClient> InputMethodClient::connect(const std::string& folder,
                                                              const std::string& connectionName,
                                                              std::shared_ptr<TextInputClient> text, double timeout) {
  // A missing text client or an invalid connection name fails before any socket is opened.
  if (!text || !InputMethodServer::isValidConnectionName(connectionName)) return nullptr;
  const Result<int> connected = sockets::connectToOwnServer(InputMethodServer::socketPath(folder, connectionName));
  if (!connected) {
    if (connected.error().code == EPERM) {
      clientLog().error("sent nothing to the input method: {}", {pub(connected.error().message)});
    }
    return nullptr;
  }
  return std::unique_ptr<InputMethodClient>(
      new InputMethodClient(std::make_unique<State>(*connected, std::move(text), timeout)));
}

bool InputMethodClient::activate() { return state_->request({.kind = Kind::activate}).has_value(); }
bool InputMethodClient::deactivate() { return state_->request({.kind = Kind::deactivate}).has_value(); }
bool InputMethodClient::commitComposition() { return state_->request({.kind = Kind::commitComposition}).has_value(); }

std::optional<EventMask> InputMethodClient::recognizedEvents() {
  const auto reply = state_->request({.kind = Kind::recognizedEvents});
  // None both when the request failed and when the reply had no mask.
  return reply ? reply->mask : std::nullopt;
}

std::optional<bool> InputMethodClient::keyDown(std::uint16_t keyCode, std::uint64_t flags,
                                               const std::string& characters) {
  const auto reply = state_->request({.kind = Kind::keyDown, .keyCode = keyCode, .flags = flags, .text = characters});
  return reply ? reply->consumed : std::nullopt;
}

std::optional<Menu> InputMethodClient::menu() {
  const auto reply = state_->request({.kind = Kind::menu});
  return reply ? reply->menu : std::nullopt;
}

bool InputMethodClient::chooseMenuItem(std::size_t index) {
  return state_->request({.kind = Kind::menuChoice, .index = static_cast<std::int64_t>(index)}).has_value();
}

// A time-out returns with the connection kept; a close, a malformed frame or a message carryOut
// refuses, a stray reply included, disconnects.
void InputMethodClient::serve(double seconds) {
  const double deadline = systemUptime() + seconds;
  while (state_->connected) {
    Message call;
    const auto received = state_->endpoint.receive(call, std::max(0.0, deadline - systemUptime()));
    if (received == Endpoint::Received::timedOut) return;
    if (received != Endpoint::Received::message || !state_->carryOut(call)) state_->disconnect();
  }
}

bool InputMethodClient::isConnected() const { return state_->connected; }

// The bytes go out unframed; a failed write leaves the connection marked as connected.
bool InputMethodClient::sendRaw(std::string_view bytes) {
  return state_->connected && state_->endpoint.sendBytes(bytes, state_->timeout);
}

}  // namespace platform
