#include "PommelboxUI/App/AppMain.h"

int main(int argc, char** argv) { return pommelbox::AppMain::run({argv, argv + argc}); }
