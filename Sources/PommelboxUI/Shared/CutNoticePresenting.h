#pragma once
// Short on-screen notices that fade by themselves: what the Windows keys,
// battery alerts, audio and device profiles and the audio output hot key
// tell the user about something that just happened. They all show in the
// app's one notice panel, where a new notice replaces the one on screen,
// whichever feature showed it.

#include <string>

namespace pommelbox {

// A notice for the default 1.5 seconds.
class CutNoticePresenting {
 public:
  virtual ~CutNoticePresenting() = default;
  virtual void show(const std::string& text) = 0;
};

// A notice for as long as the caller says; several lines are joined by line
// feeds.
class BatteryNoticePresenting {
 public:
  virtual ~BatteryNoticePresenting() = default;
  virtual void show(const std::string& text, double seconds) = 0;
};

// Shows nothing: for code that must touch nothing of the
// system, such as a test.
class NoCutNotice final : public CutNoticePresenting {
 public:
  void show(const std::string&) override {}
};

}  // namespace pommelbox
