#include "Platform/AppKit/Application.h"
#include "PommelboxUI/App/AppMain.h"

int main(int argc, char** argv) {
  // Before anything else starts a thread, so every thread inherits it.
  platform::Application::holdSignalsAtStart();
  return pommelbox::AppMain::run({argv, argv + argc});
}
