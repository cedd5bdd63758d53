// A settings section written the way the panes are: a component over a
// controller, with a switch bound through the controller, a design-system
// button and a confirmation alert, driven through the headless host.

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"

namespace pommelbox {
namespace {

// Holds the switch state in a Published field owned by this object, so a write through setEnabled
// reaches observers of the controller; backups counts how many times the alert's confirming action
// ran.
class BackupController final : public platform::ObservableObject {
 public:
  bool isEnabled() const { return enabled_.get(); }
  void setEnabled(bool v) { enabled_ = v; }
  int backups = 0;

 private:
  // Starts off, which is why the test's first tap on the action finds the button disabled and gets
  // false.
  platform::Published<bool> enabled_{this, false};
};

class BackupSection final : public views::Component {
 public:
  explicit BackupSection(std::shared_ptr<BackupController> controller) : controller_(std::move(controller)) {
    // Registers the section with the controller, so a change made outside the view, like the
    // test's later setEnabled(false), marks the host for a rebuild.
    observe(*controller_);
  }

  views::View body() override {
    using namespace views;
    // Read once per build, so the button's disabled state only follows the switch after the body
    // is built again.
    const bool on = controller_->isEnabled();
    return VStack(
               HAlign::leading, 12,
               {
                   Toggle("Back up automatically", Binding<bool>([c = controller_] { return c->isEnabled(); },
                                                                 [c = controller_](bool v) { c->setEnabled(v); }))
                       .toggleStyle(ToggleStyle::switchStyle),
                   Text("Copies go to the backup folder.").font(TextStyle::caption).foreground(Color::secondaryLabel),
                   Button("Back up now",
                          [this] {
                            // Setting the flag alone changes nothing on screen; invalidate asks
                            // the host to rebuild so the alert bound to confirming_ appears.
                            confirming_ = true;
                            invalidate();
                          })
                       .buttonStyle(PrimaryButtonStyle{})
                       .disabled(!on),
               })
        .modifier(Card{16})
        .alert(bind(confirming_), backupAlert());
  }

 private:
  // Two buttons: Cancel, with an empty action and the cancel role, and Back Up, which bumps the
  // counter through its own copy of the controller pointer.
  views::Alert backupAlert() {
    return {"Back up now?",
            "",
            {{"Cancel", {}, views::ButtonRole::cancel}, {"Back Up", [c = controller_] { ++c->backups; }}}};
  }

  std::shared_ptr<BackupController> controller_;
  // The test expects it down again once an alert button has been tapped.
  bool confirming_ = false;  // the confirmation alert is up
};

}  // namespace

TEST(Section, SwitchWritesThroughTheControllerAndEnablesTheAction) {
  using namespace views;
  auto controller = std::make_shared<BackupController>();
  // The factory captures the controller, so the test keeps a reference of its own to drive the
  // switch and read the counter.
  ViewHost host({500, 300}, [controller] { return component<BackupSection>(controller); });

  EXPECT_FALSE(host.tap(By::text("Back up now")));
  EXPECT_TRUE(host.flip(By::text("Back up automatically")));
  EXPECT_TRUE(controller->isEnabled());

  ASSERT_TRUE(host.tap(By::text("Back up now")));
  ASSERT_TRUE(host.find(By::role(Role::alert)));
  EXPECT_TRUE(host.tap(By::text("Back Up")));
  EXPECT_EQ(controller->backups, 1);
  // After the Back Up button ran, the alert is gone from the tree.
  EXPECT_FALSE(host.find(By::role(Role::alert)));

  // A change made elsewhere reaches the section through its observation.
  controller->setEnabled(false);
  EXPECT_TRUE(host.needsRebuild());
  // The rebuilt button reads the new value of the switch and is disabled again.
  EXPECT_FALSE(host.find(By::text("Back up now").withRole(Role::button))->isEnabled);
  EXPECT_EQ(host.find(By::role(Role::toggle))->isOn, false);
}

}  // namespace pommelbox
