#pragma once
// The file-system calls of the Finder requests. The requests take them as
// an argument, so a test can take a name between the free-name test and
// the creation, as another process may.

#include <sys/types.h>

#include <string>

#include "Platform/Foundation/Result.h"

namespace pommelbox {

class FinderFileSystem {
 public:
  virtual ~FinderFileSystem() = default;

  // What a path names, symbolic links followed.
  virtual bool exists(const std::string& path) const = 0;
  virtual bool isDirectory(const std::string& path) const = 0;
  // Whether anything at all has this name, a symbolic link that leads
  // nowhere too: the test that matches an exclusive creation.
  virtual bool hasEntry(const std::string& path) const = 0;

  // Exclusive creations; a failure carries the errno (EEXIST when the name is
  // taken by anything, a dangling link included).
  virtual platform::Result<> makeDirectory(const std::string& path, mode_t mode) const = 0;
  // An empty regular file, closed at once.
  virtual platform::Result<> makeEmptyFile(const std::string& path, mode_t mode) const = 0;
};

class LiveFinderFileSystem final : public FinderFileSystem {
 public:
  bool exists(const std::string& path) const override;
  bool isDirectory(const std::string& path) const override;
  bool hasEntry(const std::string& path) const override;
  platform::Result<> makeDirectory(const std::string& path, mode_t mode) const override;
  platform::Result<> makeEmptyFile(const std::string& path, mode_t mode) const override;
};

}  // namespace pommelbox
