#pragma once
// The pasteboard as the Finder cut reads it: its change count and whether
// it holds file URLs, never its contents.

#include <memory>

#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"

namespace platform {
class Pasteboard;
}  // namespace platform

namespace pommelbox {

class LivePasteboard final : public PasteboardReading {
 public:
  explicit LivePasteboard(std::shared_ptr<platform::Pasteboard> pasteboard) : pasteboard_(std::move(pasteboard)) {}

  std::int64_t changeCount() const override;
  bool containsFileURLs() const override;

 private:
  std::shared_ptr<platform::Pasteboard> pasteboard_;
};

}  // namespace pommelbox
