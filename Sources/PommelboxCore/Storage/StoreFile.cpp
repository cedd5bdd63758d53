/*
 * Wraps a PrivateJSONFile with two flags: whether a load has finished and whether memory holds a
 * change the file lacks. A load marks the file loaded when it was decoded, absent or set aside,
 * and leaves it unloaded when the read itself failed. Until then every save is refused. A refused
 * or failed save sets the pending flag, and only a later successful save clears it.
 */
#include "PommelboxCore/Storage/StoreFile.h"

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/Log.h"

namespace pommelbox {

namespace {

const platform::Logger& storesLog() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "Stores"};
  return log;
}

}  // namespace

StoreFile::StoreFile(PrivateJSONFile file, std::string storeName)
    : file_(std::move(file)), storeName_(std::move(storeName)) {}

bool StoreFile::load(const std::function<void(const platform::json::Value&)>& decode) {
  const platform::Result<PrivateJSONFile::Loaded> loaded = file_.loadDocument(decode);
  if (!loaded) {
    storesLog().error("{}: {}; nothing is saved until it can be read",
                      {platform::pub(storeName_), platform::pub(loaded.error().message)});
    return false;
  }
  if (loaded->outcome == PrivateJSONFile::LoadOutcome::setAside) {
    storesLog().error("{}: {}", {platform::pub(storeName_), platform::pub(loaded->note)});
  }
  // A file set aside counts as read, because its content now sits at the moved-aside path, so a
  // save may write a fresh file here.
  loaded_ = true;
  return true;
}

bool StoreFile::save(const std::function<platform::json::Value()>& encode, bool excludeFromBackup, bool pretty) {
  // Held back so that a file that could not be read is never replaced. The pending flag records
  // that a write is still owed.
  if (!loaded_) {
    unsaved_ = true;
    storesLog().error("{}: not saved, as {} could not be read",
                      {platform::pub(storeName_), platform::pub(file_.url())});
    return false;
  }
  if (const platform::Result<> saved = file_.saveDocument(encode, excludeFromBackup, pretty); !saved) {
    unsaved_ = true;
    storesLog().error("{}: not saved, kept for the next try: {}",
                      {platform::pub(storeName_), platform::pub(saved.error().message)});
    return false;
  }
  // Cleared only after a whole write succeeds; each save writes the whole value, so any change an
  // earlier attempt missed is in it.
  unsaved_ = false;
  return true;
}

}  // namespace pommelbox
