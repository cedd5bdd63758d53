/*
 * Starts the two jobs as packaged tasks, each on its own serial queue, and keeps the word-list
 * task's future as a shared future. The word-list task holds the dictionary task's future and
 * waits on it before it returns. The shared future is therefore ready only after both jobs have
 * finished, whichever ends first.
 */
#include "PommelboxIME/EnglishModelBuild.h"

#include <chrono>

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/EnglishWordChecking.h"

namespace pommelbox {

EnglishModelBuild::EnglishModelBuild(Builder build, std::shared_ptr<EnglishWordChecking> spellChecker)
    : dictionaryQueue_(std::make_unique<platform::DispatchQueue>("net.pommelfield.pommelbox.ime.dictionary")),
      wordListQueue_(std::make_unique<platform::DispatchQueue>("net.pommelfield.pommelbox.ime.wordList")) {
  auto load = std::make_shared<std::packaged_task<void()>>([spellChecker] {
    if (spellChecker) spellChecker->prepare();
  });
  auto words = std::make_shared<std::packaged_task<std::shared_ptr<const EnglishModel>()>>(
      [build = std::move(build), spellChecker, loaded = load->get_future()] {
        // A null builder gives a null model, but the task still waits for the dictionary.
        std::shared_ptr<const EnglishModel> made = build ? build(spellChecker) : nullptr;
        // Only waited for: a load that failed leaves the dictionary to the
        // first check, as it would be without this build.
        loaded.wait();
        return made;
      });
  // The future is taken before either task is queued, so it exists before any task can run.
  model_ = words->get_future().share();
  dictionaryQueue_->async([load] { (*load)(); });
  wordListQueue_->async([words] { (*words)(); });
}

EnglishModelBuild::~EnglishModelBuild() = default;

bool EnglishModelBuild::isDone() const { return model_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

std::shared_ptr<const EnglishModel> EnglishModelBuild::model() const { return model_.get(); }

}  // namespace pommelbox
