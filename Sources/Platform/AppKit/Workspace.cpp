#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"

namespace platform {

Workspace::Workspace() : control_(std::make_unique<Control>(*this)) {}
Workspace::~Workspace() = default;

std::shared_ptr<Workspace> Workspace::shared() {
  static const std::shared_ptr<Workspace> workspace = std::make_shared<Workspace>();
  return workspace;
}

}  // namespace platform
