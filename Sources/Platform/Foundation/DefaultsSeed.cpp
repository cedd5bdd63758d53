/*
 * Lends each valid domain name one read-only view of its file in the folder, made on the first ask
 * and cached under the mutex, so later asks return that same object.
 */
#include "Platform/Foundation/DefaultsSeed.h"

#include <utility>

#include "Platform/Foundation/Defaults.h"

namespace platform {

DefaultsSeed::DefaultsSeed(std::string folder) : folder_(std::move(folder)) {}

DefaultsSeed::~DefaultsSeed() = default;

std::shared_ptr<DefaultsDomain> DefaultsSeed::domain(const std::string& name) const {
  // Checked before the map is touched, so an invalid name leaves no empty entry behind.
  if (!DefaultsDomain::isValidName(name)) return nullptr;
  std::lock_guard lock(mutex_);
  std::shared_ptr<DefaultsDomain>& view = domains_[name];
  if (!view) view = DefaultsDomain::foreign(name, folder_);
  return view;
}

}  // namespace platform
