#pragma once
// The control face of the input-method server: a client, as an application's
// text-input connection would be, for tests and benchmarks in any process.
// It connects to the server of a connection name, sends what the
// application would (activation, key-downs, composition ends, menu
// requests and choices) and carries out the server's calls on a text it is
// given, usually the simulated text field. Included by tests and the
// stand-in, never by product code.
//
// Every request waits for the server's answer, carrying out the calls that
// come meanwhile; calls the server makes between requests (a delayed
// insertion) are carried out by `serve`. A client that cannot reach the
// server, or that the server dropped, answers none or false.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/AppKit/Menu.h"
#include "Platform/Events/Event.h"
#include "Platform/InputMethod/InputMethodServer.h"

namespace platform {

class SimulatedTextField;
class TextInputClient;

// The simulated text field as an input method sees its client: marked text,
// insertions and the field's ranges (no marked text: {notFound, 0}).
std::shared_ptr<TextInputClient> textInputClient(std::shared_ptr<SimulatedTextField> field);

class InputMethodClient {
 public:
  // Connects to the server of `connectionName` in `folder` (empty: the
  // runtime folder); none when nobody listens there, or another user does
  // (then nothing is sent, and the refusal is logged). `timeout`: how long a
  // request waits for its answer.
  static std::unique_ptr<InputMethodClient> connect(const std::string& folder, const std::string& connectionName,
                                                    std::shared_ptr<TextInputClient> text, double timeout = 5.0);
  ~InputMethodClient();
  InputMethodClient(const InputMethodClient&) = delete;
  InputMethodClient& operator=(const InputMethodClient&) = delete;

  bool activate();
  bool deactivate();
  bool commitComposition();
  std::optional<EventMask> recognizedEvents();
  // Whether the input method consumed the key; none without an answer.
  std::optional<bool> keyDown(std::uint16_t keyCode, std::uint64_t flags, const std::string& characters);
  std::optional<Menu> menu();
  // Chooses the item at `index` of the last menu.
  bool chooseMenuItem(std::size_t index);

  // Carries out the server's calls that arrive within `seconds`.
  void serve(double seconds);
  bool isConnected() const;
  // Bytes as they are, for tests of what the server does with bad input.
  bool sendRaw(std::string_view bytes);

 private:
  struct State;
  explicit InputMethodClient(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform
