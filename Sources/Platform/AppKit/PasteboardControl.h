#pragma once
// The control face of the simulated Pasteboard: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/AppKit/Pasteboard.h"

namespace platform {

class Pasteboard::Control {
 public:
  // The control face of `pasteboard`.
  static Control& of(Pasteboard& pasteboard) { return *pasteboard.control_; }
  explicit Control(Pasteboard& pasteboard) : pasteboard_(pasteboard) {}

  // Another application copies: the content is replaced and the count goes up.
  void copy(std::vector<Representation> content);
  void copyString(const std::string& text);
  // A file manager copies files (absolute paths; others are left out).
  void copyFileURLs(const std::vector<std::string>& paths);
  // While refused, stringForType answers none; the types remain visible
  // and writing still works.
  void setReadingRefused(bool refused);
  // Runs at the start of every stringForType, before the content is looked at.
  void setOnRead(std::function<void()> hook);
  std::vector<Representation> content() const;

 private:
  Pasteboard& pasteboard_;
};

// The control face of `pasteboard`, for tests.
inline Pasteboard::Control& controlOf(Pasteboard& pasteboard) { return Pasteboard::Control::of(pasteboard); }

}  // namespace platform
