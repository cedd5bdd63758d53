#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"

namespace platform {

Workspace::Workspace() : control_(std::make_unique<Control>(*this)) {}
Workspace::~Workspace() = default;

}  // namespace platform
