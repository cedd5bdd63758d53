#pragma once
// The clipboard source of the app: the general pasteboard, taken when the
// object is made, and the shared workspace's frontmost application.

#include <memory>

#include "PommelboxUI/Notes/ClipboardSource.h"

namespace platform {
class Pasteboard;
class Workspace;
}  // namespace platform

namespace pommelbox {

class LiveClipboardSource final : public ClipboardSource {
 public:
  LiveClipboardSource(std::shared_ptr<platform::Pasteboard> pasteboard, std::shared_ptr<platform::Workspace> workspace);

  std::int64_t changeCount() const override;
  std::vector<std::string> types() const override;
  std::optional<std::string> readString() const override;
  FrontmostApp frontmostApp() const override;
  std::int64_t write(const std::string& text) override;

 private:
  std::shared_ptr<platform::Pasteboard> pasteboard_;
  std::shared_ptr<platform::Workspace> workspace_;
};

}  // namespace pommelbox
