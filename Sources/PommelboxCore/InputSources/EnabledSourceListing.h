#pragma once
// The identifiers of the keyboard input sources the user has enabled, in the
// platform's order. The language and layout catalogues ask it afresh each
// time; the input-source catalogue answers it in the app and the input method
// (`CatalogSourceListing`), and tests may hand in a fixed list. Throws
// nothing; a listing that cannot be read is empty.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pommelbox {

class InputSourceCatalog;

class EnabledSourceListing {
 public:
  virtual ~EnabledSourceListing() = default;
  virtual std::vector<std::string> enabledKeyboardSourceIDs() const = 0;
};

// The enabled keyboard sources as the input-source catalogue lists them.
class CatalogSourceListing final : public EnabledSourceListing {
 public:
  explicit CatalogSourceListing(std::shared_ptr<const InputSourceCatalog> catalog);
  std::vector<std::string> enabledKeyboardSourceIDs() const override;

 private:
  std::shared_ptr<const InputSourceCatalog> catalog_;
};

// Adapts a callback (for instance one over the input-source catalogue).
class EnabledSourcesFromCallback final : public EnabledSourceListing {
 public:
  explicit EnabledSourcesFromCallback(std::function<std::vector<std::string>()> list) : list_(std::move(list)) {}
  std::vector<std::string> enabledKeyboardSourceIDs() const override {
    return list_ ? list_() : std::vector<std::string>{};
  }

 private:
  std::function<std::vector<std::string>()> list_;
};

}  // namespace pommelbox
