#pragma once
// Puts a text on a pasteboard in place of what was there, as copying does:
// the Finder extension's "copy path" item ends here.

#include <memory>
#include <string>

namespace platform {
class Pasteboard;
}

namespace pommelbox {

class PasteboardTextCopier {
 public:
  explicit PasteboardTextCopier(std::shared_ptr<platform::Pasteboard> pasteboard);

  void copy(const std::string& text) const;

 private:
  std::shared_ptr<platform::Pasteboard> pasteboard_;
};

}  // namespace pommelbox
