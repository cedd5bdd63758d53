#pragma once
// The base of an input method's controller: the input-method server makes
// one for every client that connects and hands it that client's events, on
// the server's run loop. The sender of each call is the client, or null when
// the call comes from something that is not a text-input client.

#include <memory>
#include <string>

#include "Platform/AppKit/Menu.h"
#include "Platform/Events/Event.h"

namespace platform {

class TextInputClient;

class InputController {
 public:
  virtual ~InputController() = default;

  // The events the controller wants (key-downs only, by default).
  virtual EventMask recognizedEvents(const std::shared_ptr<TextInputClient>& sender) {
    (void)sender;
    return maskBit(EventType::keyDown);
  }
  // True when the controller consumed the event; false lets the application
  // handle it as usual.
  virtual bool handleEvent(const Event* event, const std::shared_ptr<TextInputClient>& sender) = 0;
  virtual void activateServer(const std::shared_ptr<TextInputClient>& sender) { (void)sender; }
  virtual void deactivateServer(const std::shared_ptr<TextInputClient>& sender) { (void)sender; }
  // The composition must end now (the client lost focus, the user clicked).
  virtual void commitComposition(const std::shared_ptr<TextInputClient>& sender) { (void)sender; }
  // The input method's menu, built anew for each request.
  virtual Menu menu() { return {}; }
  // The user chose `item` of the last menu: act on its action name.
  virtual void performMenuAction(const MenuItem& item) { (void)item; }
};

}  // namespace platform
