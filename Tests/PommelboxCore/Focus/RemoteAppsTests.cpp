/*
 * Checks that RemoteApps classifies bundle IDs as guest-OS or remote-screen apps by matching the
 * lower-cased ID against two prefix lists, and that the lists are lower case and never both match
 * one ID.
 */
#include <gtest/gtest.h>

#include <string>

#include "PommelboxCore/Focus/RemoteApps.h"

using namespace pommelbox;
using RemoteApps::Kind;

TEST(RemoteApps, ClassifiesByLowerCasedPrefix) {
  struct Case {
    const char* bundleID;
    std::optional<Kind> kind;
  };
  // Mixed-case IDs match because the ID is lowered first; the empty ID, a leading space, or a
  // known prefix appearing later in the string all give no kind.
  const Case cases[] = {
      {"com.parallels.desktop.console", Kind::guestOS},
      {"com.VMware.fusion", Kind::guestOS},
      {"org.virtualbox.app.VirtualBoxVM", Kind::guestOS},
      {"com.utmapp.UTM", Kind::guestOS},
      {"com.utmapp.utmhelper", Kind::guestOS},  // a continuation of the named app
      {"com.veertu.anka", Kind::guestOS},
      {"codes.rambo.VirtualBuddy", Kind::guestOS},
      {"com.microsoft.rdc.macos", Kind::guestOS},
      {"com.apple.ScreenSharing", Kind::guestOS},
      {"com.apple.RemoteDesktop", Kind::guestOS},
      {"com.p5sys.jump.mac.viewer", Kind::remoteScreen},
      {"com.teamviewer.TeamViewer", Kind::remoteScreen},
      {"com.philandro.anydesk", Kind::remoteScreen},
      {"com.citrix.receiver.nomas", Kind::remoteScreen},
      {"com.realvnc.vncviewer", Kind::remoteScreen},
      {"com.apple.Safari", std::nullopt},
      {"", std::nullopt},
      {"com.vmware", std::nullopt},           // the vendor prefix ends in a dot
      {"x.com.vmware.fusion", std::nullopt},  // only a prefix counts
      {"com.teamviewerx.app", std::nullopt},
      {" com.vmware.fusion", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundleID);
    EXPECT_EQ(RemoteApps::kind(c.bundleID), c.kind);
    // isRemote is true exactly when kind returns a value.
    EXPECT_EQ(RemoteApps::isRemote(c.bundleID), c.kind.has_value());
  }
}

TEST(RemoteApps, ListsAreLowerCaseAndDisjoint) {
  for (std::string_view guest : RemoteApps::guestPrefixes) {
    for (const char c : guest) EXPECT_FALSE(c >= 'A' && c <= 'Z') << guest;
    EXPECT_EQ(RemoteApps::kind(guest), Kind::guestOS) << guest;
    for (std::string_view screen : RemoteApps::screenPrefixes) {
      // No prefix in one list may begin a prefix in the other, so no ID can match both lists and
      // the result does not depend on which list is tried first.
      EXPECT_FALSE(guest.starts_with(screen) || screen.starts_with(guest)) << guest << " " << screen;
    }
  }
  for (std::string_view screen : RemoteApps::screenPrefixes) {
    // Appending a letter keeps the match, showing the entries are matched as prefixes rather than
    // whole IDs.
    EXPECT_EQ(RemoteApps::kind(std::string(screen) + "x"), Kind::remoteScreen) << screen;
  }
}
