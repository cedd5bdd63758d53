#pragma once
// Opening a file with its default application, or showing it selected in
// the file manager: what the drawer's rows and keys do with a file. Paths are
// absolute. Neither answers nor fails: an item that has gone simply opens
// nothing.

#include <memory>
#include <string>

namespace platform {
class Workspace;
}

namespace pommelbox {

class FileOpening {
 public:
  virtual ~FileOpening() = default;
  virtual void open(const std::string& path) = 0;
  virtual void reveal(const std::string& path) = 0;
};

// Over the workspace: a file URL handed to the file's application, and the
// file manager asked to show it.
class LiveFileOpener final : public FileOpening {
 public:
  explicit LiveFileOpener(std::shared_ptr<platform::Workspace> workspace);
  void open(const std::string& path) override;
  void reveal(const std::string& path) override;

 private:
  std::shared_ptr<platform::Workspace> workspace_;
};

}  // namespace pommelbox
