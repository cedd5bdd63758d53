/*
 * Tests settingBinding, which builds a views::Binding<T> from a shared object and a getter/setter
 * pair, given as member pointers or as callables taking the object. Each get goes back through the
 * getter, so a value the setter refused shows on the next read. The binding holds its object only
 * weakly: once the object is gone, get returns a fallback and set does nothing.
 */
#include "Platform/Foundation/SettingBinding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace platform {
namespace {

// A controller whose switch may be refused, and whose setter does more than
// store.
class Feature {
 public:
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) {
    setCalls.push_back(on);
    // setCalls records every attempt, including refused ones, so a test can tell that a write was
    // tried even though the value did not change.
    if (!refuse) enabled_ = on;
  }
  const std::optional<std::string>& name() const { return name_; }
  bool rename(std::optional<std::string> name) {
    name_ = std::move(name);
    return true;
  }

  bool refuse = false;
  std::vector<bool> setCalls;

 private:
  bool enabled_ = false;
  std::optional<std::string> name_;
};

TEST(SettingBinding, ReadsAndWritesThroughTheObjectsOwnPair) {
  auto feature = std::make_shared<Feature>();
  const views::Binding<bool> on = settingBinding(feature, &Feature::isEnabled, &Feature::setEnabled);
  EXPECT_FALSE(on.get());
  on.set(true);
  EXPECT_TRUE(feature->isEnabled());
  EXPECT_TRUE(on.get());

  // A getter returning a reference and a setter answering something.
  const views::Binding<std::optional<std::string>> name = settingBinding(feature, &Feature::name, &Feature::rename);
  name.set("Pommel");
  EXPECT_EQ(feature->name(), "Pommel");
  EXPECT_EQ(name.get(), "Pommel");

  // Callables taking the object stand in for either side.
  const auto inverted = settingBinding(
      feature, [](const Feature& f) { return !f.isEnabled(); }, [](Feature& f, bool off) { f.setEnabled(!off); });
  inverted.set(true);
  EXPECT_FALSE(feature->isEnabled());
  EXPECT_TRUE(inverted.get());
}

TEST(SettingBinding, ARefusedValueShowsWhatTheObjectKept) {
  auto feature = std::make_shared<Feature>();
  feature->refuse = true;
  views::ViewHost host({300, 100}, [feature] {
    return views::Toggle("On", settingBinding(feature, &Feature::isEnabled, &Feature::setEnabled));
  });
  EXPECT_TRUE(host.setOn(views::By::role(views::Role::toggle), true));
  EXPECT_EQ(feature->setCalls, std::vector<bool>{true});
  // The user turned the toggle on and the setter was called once with true, but refuse kept
  // enabled_ false, so the control reads back off instead of keeping the value it sent.
  EXPECT_EQ(host.find(views::By::role(views::Role::toggle))->isOn, false);
}

TEST(SettingBinding, OutlivingItsObjectItReadsTheFallbackAndWritesNothing) {
  auto feature = std::make_shared<Feature>();
  feature->setEnabled(true);
  const views::Binding<bool> plain = settingBinding(feature, &Feature::isEnabled, &Feature::setEnabled);
  const views::Binding<bool> onByDefault = settingBinding(feature, &Feature::isEnabled, &Feature::setEnabled, true);
  const std::weak_ptr<Feature> weak = feature;
  // Resetting the only shared_ptr destroys the Feature, which shows the bindings hold it weakly;
  // plain then falls back to false, while onByDefault returns the true passed as its fourth
  // argument.
  feature.reset();
  EXPECT_TRUE(weak.expired()) << "the binding does not keep the object alive";
  EXPECT_FALSE(plain.get());
  EXPECT_TRUE(onByDefault.get());
  plain.set(true);  // nothing to write to, and no crash
}

}  // namespace
}  // namespace platform
