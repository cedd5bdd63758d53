// Compiled into every test binary of the app's library (pommelbox_test_folder):
// the app's texts come from the build's resources, as they come from the
// bundle's for the program, whose main hands them to L10n. Tests that pick
// other tables do so through L10nControl.h.

#include "Platform/Foundation/Bundle.h"
#include "PommelboxUI/L10n/L10n.h"

namespace {

const bool shippedTexts = [] {
  pommelbox::L10n::useResources(platform::bundle::resourcePath());
  return true;
}();

}  // namespace
