#pragma once
// The English word model, built in the background from the moment this
// object is made: the word list on one thread and, beside it on a second,
// the dictionary of the spell checker the model answers through (some 13
// and 18 ms on a quiet machine). The model is handed over only once both
// are done, so nothing of it is shared while a build thread still works
// on it.
//
// Main makes one before the rest of the program starts, so that the model
// is ready, or nearly, when a client's first word ends; the input method
// owns it from then on. Made, asked and destroyed on one thread; the
// destruction waits for whatever is left of both jobs.

#include <functional>
#include <future>
#include <memory>

namespace platform {
class DispatchQueue;
}

namespace pommelbox {

class EnglishModel;
class EnglishWordChecking;

class EnglishModelBuild {
 public:
  // Builds the model over the spell checker it is given (the one below);
  // none: no model.
  using Builder = std::function<std::shared_ptr<const EnglishModel>(std::shared_ptr<EnglishWordChecking>)>;

  // Starts both jobs. `spellChecker` may be null: there is then no
  // dictionary to load.
  EnglishModelBuild(Builder build, std::shared_ptr<EnglishWordChecking> spellChecker);
  ~EnglishModelBuild();
  EnglishModelBuild(const EnglishModelBuild&) = delete;
  EnglishModelBuild& operator=(const EnglishModelBuild&) = delete;

  // Both jobs are done: `model()` answers at once.
  bool isDone() const;
  // The model, waiting for what is left of the build.
  std::shared_ptr<const EnglishModel> model() const;

 private:
  std::shared_future<std::shared_ptr<const EnglishModel>> model_;
  // The word list's job waits for the dictionary's, so it goes first.
  std::unique_ptr<platform::DispatchQueue> dictionaryQueue_;
  std::unique_ptr<platform::DispatchQueue> wordListQueue_;
};

}  // namespace pommelbox
