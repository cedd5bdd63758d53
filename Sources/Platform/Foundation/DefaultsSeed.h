#pragma once
// The domains of a preferences folder as the seeds of in-memory defaults:
// each file is read through one read-only view, made when its domain is
// first asked for and kept while this object lives. Roots that share a
// seed read each file once and name a damaged one once, however many of
// them start from it (the render tool's machines, a new one for every
// preview, all start from the user's settings). Thread-safe.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class DefaultsDomain;

class DefaultsSeed {
 public:
  explicit DefaultsSeed(std::string folder);
  DefaultsSeed(const DefaultsSeed&) = delete;
  DefaultsSeed& operator=(const DefaultsSeed&) = delete;
  ~DefaultsSeed();

  // The read-only view of that domain's file in the folder, the same one
  // at every ask; null for a name that cannot name a file.
  std::shared_ptr<DefaultsDomain> domain(const std::string& name) const;

 private:
  std::string folder_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<DefaultsDomain>> domains_;
};

}  // namespace platform
