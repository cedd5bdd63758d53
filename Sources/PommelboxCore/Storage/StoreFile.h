#pragma once
// What a store must remember about its private JSON file besides the file
// itself, so that no failure loses the user's data quietly:
// - whether the file was read (or there was none): while a read fails the
//   file may hold everything the user kept, and no save may replace it;
// - whether memory holds a change the file lacks, because the last save
//   failed or was held back. The store's next save (at the next change or a
//   flush) writes it, as every save writes the whole value.
// Failed reads and saves are logged under the store's name.
//
// Loads run on the store's own thread; saves may run on its write queue.

#include <atomic>
#include <functional>
#include <string>

#include "Platform/Foundation/Json.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"

namespace pommelbox {

class StoreFile {
 public:
  StoreFile(PrivateJSONFile file, std::string storeName);
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  const PrivateJSONFile& file() const { return file_; }
  bool isLoaded() const { return loaded_; }
  bool hasUnsavedChanges() const { return unsaved_; }

  // Reads the file, calling `decode` with its document when there is one.
  // True once the file has been read, set aside as damaged, or found absent.
  bool load(const std::function<void(const platform::json::Value&)>& decode);
  // Writes the value; false (the change stays pending) when the write fails
  // or the file could not be read yet.
  bool save(const std::function<platform::json::Value()>& encode, bool excludeFromBackup, bool pretty);

 private:
  PrivateJSONFile file_;
  std::string storeName_;
  std::atomic<bool> loaded_{false};
  std::atomic<bool> unsaved_{false};
};

}  // namespace pommelbox
