#pragma once
// Holds the power assertions that keep the display or the system awake while
// a keep-awake session runs. Throws nothing: refused assertions show in what
// hold() answers.

namespace pommelbox {

class KeepAwakeControlling {
 public:
  virtual ~KeepAwakeControlling() = default;
  // Keeps the display awake when `display` is true (else only the system),
  // and the system awake with the lid closed when `preventLidSleep` is true.
  // Answers whether anything is held afterwards.
  [[nodiscard]] virtual bool hold(bool display, bool preventLidSleep) = 0;
  // Lets the machine sleep again.
  virtual void release() = 0;
};

// Holds nothing: for code that must touch nothing of the
// system, such as a test.
class NoKeepAwake final : public KeepAwakeControlling {
 public:
  [[nodiscard]] bool hold(bool, bool) override { return false; }
  void release() override {}
};

}  // namespace pommelbox
