#include <string>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "PommelboxUI/App/AppMain.h"
#include "PommelboxUI/RenderUI/RenderUI.h"

int main(int argc, char** argv) {
  // Before anything else starts a thread, so every thread inherits it.
  platform::Application::holdSignalsAtStart();
  // Before anything of the app exists: the render tool runs beside a
  // running app, and takes SIGINT, SIGTERM and SIGHUP itself while it works.
  if (const auto folder = pommelbox::RenderUI::folderArgument({argv, argv + argc}))
    return pommelbox::RenderUI::run(*folder);
  return pommelbox::AppMain::run();
}
