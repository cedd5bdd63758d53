/*
 * Answers the enabled-source listing from the input-source catalogue. It keeps only each source's
 * id, in the catalogue's order, and asks the catalogue afresh on every call.
 */
#include "PommelboxCore/InputSources/EnabledSourceListing.h"

#include "PommelboxCore/InputSources/InputSourceCatalog.h"

namespace pommelbox {

CatalogSourceListing::CatalogSourceListing(std::shared_ptr<const InputSourceCatalog> catalog)
    : catalog_(std::move(catalog)) {}

std::vector<std::string> CatalogSourceListing::enabledKeyboardSourceIDs() const {
  std::vector<std::string> ids;
  for (InputSourceInfo& source : catalog_->enabledKeyboardSources()) ids.push_back(std::move(source.id));
  return ids;
}

}  // namespace pommelbox
