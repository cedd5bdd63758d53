/*
 * Checks that an EnglishModelBuild runs the word-list reading and the spell checker's dictionary
 * load at the same time, and reports done only once both have finished. The word-list job waits
 * until the held checker's prepare has begun, and only then builds its model. The test then holds
 * the load open on a gate, confirms the build is not yet done, opens the gate, and expects model()
 * to hand over that model with the same checker inside.
 */
#include "PommelboxIME/EnglishModelBuild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/EnglishWordChecking.h"

namespace english_model_build_tests {

using pommelbox::EnglishModel;
using pommelbox::EnglishModelBuild;
using pommelbox::EnglishWordChecking;

// Every wait is bounded by this, so a build that never overlaps the two jobs fails the checks
// instead of hanging.
constexpr auto bound = std::chrono::seconds(30);

// A spell checker whose dictionary load holds on until the test lets it
// finish.
class HeldChecker final : public EnglishWordChecking {
 public:
  explicit HeldChecker(std::shared_future<void> opened) : opened_(std::move(opened)) {}
  bool isKnownWord(std::string_view) override { return false; }
  void prepare() override {
    // Tells the word-list job that the load is under way; the job waits on this signal.
    began.set_value();
    opened_.wait_for(bound);
    loaded = true;
  }
  std::promise<void> began;
  bool loaded = false;

 private:
  std::shared_future<void> opened_;
};

TEST(EnglishModelBuild, ReadsTheWordListBesideTheDictionaryAndHandsOverOnlyOnceBothAreDone) {
  std::promise<void> gate;
  const auto checker = std::make_shared<HeldChecker>(gate.get_future().share());
  std::shared_future<void> loadBegan = checker->began.get_future().share();
  std::promise<void> wordsRead;
  bool sawTheLoad = false;
  EnglishModelBuild build(
      [&](std::shared_ptr<EnglishWordChecking> given) {
        // One thread doing both in turn would wait here in vain.
        sawTheLoad = loadBegan.wait_for(bound) == std::future_status::ready;
        auto model = std::make_shared<const EnglishModel>(std::vector<std::string>{"hello"}, std::vector<std::string>{},
                                                          std::move(given));
        wordsRead.set_value();
        return model;
      },
      checker);
  // The words are read while the gate is still shut, so prepare must be running on another thread.
  ASSERT_EQ(wordsRead.get_future().wait_for(bound), std::future_status::ready);
  EXPECT_FALSE(build.isDone());  // the dictionary is still being loaded

  // Opening the gate lets prepare set loaded; the later checks expect model() to return only after
  // that.
  gate.set_value();
  const auto model = build.model();
  EXPECT_TRUE(build.isDone());
  ASSERT_TRUE(model);
  EXPECT_TRUE(sawTheLoad);
  EXPECT_TRUE(checker->loaded);
  EXPECT_EQ(model->spellChecker(), checker);
}

}  // namespace english_model_build_tests
