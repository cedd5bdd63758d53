/*
 * Reads, selects, enables and registers input sources by asking the platform registry on every
 * call, and keeps no state of its own. The file-local helpers read one property of a handle and
 * turn a missing or wrongly typed value into none. enabledKeyboardSources() builds InputSourceInfo
 * values from those properties with fallbacks. registryEntry() writes the same properties back.
 * Lookups by id go through byID(): select() and isEnabled() search only the enabled sources, while
 * enable() and selectInstalled() search every installed source through installedSource().
 */
#include "PommelboxCore/InputSources/InputSourceCatalog.h"

#include "Platform/InputSources/InputSourceRegistry.h"

namespace pommelbox {

using platform::InputSourceRegistry;

namespace {

std::optional<std::string> textProperty(const InputSourceRegistry& registry, platform::InputSourceHandle source,
                                        const char* name) {
  const auto value = registry.property(source, name);
  // A property that is absent, or that is present but not text, reads as none.
  if (!value || value->text() == nullptr) return std::nullopt;
  return *value->text();
}

std::optional<std::vector<std::string>> textListProperty(const InputSourceRegistry& registry,
                                                         platform::InputSourceHandle source, const char* name) {
  const auto value = registry.property(source, name);
  if (!value || value->array() == nullptr) return std::nullopt;
  std::vector<std::string> out;
  // One non-text item makes the whole list unreadable, not just shorter.
  for (const auto& item : *value->array()) {
    if (item.text() == nullptr) return std::nullopt;
    out.push_back(*item.text());
  }
  return out;
}

std::optional<bool> boolProperty(const InputSourceRegistry& registry, platform::InputSourceHandle source,
                                 const char* name) {
  const auto value = registry.property(source, name);
  if (!value) return std::nullopt;
  return value->boolValue();
}

// The filter names no category, so an id matches in any category, not only keyboards.
InputSourceRegistry::Filter byID(const std::string& id) { return {std::nullopt, id}; }

}  // namespace

platform::PlistValue::Dictionary InputSourceCatalog::registryEntry(const InputSourceInfo& source) {
  platform::PlistValue::Array languages;
  for (const std::string& language : source.languages) languages.emplace_back(language);
  // Each key here is one that enabledKeyboardSources() reads back. The category is always written
  // as keyboard, so the entry shows up in that listing.
  return {{InputSourceRegistry::propertyID, source.id},
          {InputSourceRegistry::propertyLocalizedName, source.name},
          {InputSourceRegistry::propertyType, source.type},
          {InputSourceRegistry::propertyLanguages, std::move(languages)},
          {InputSourceRegistry::propertySelectCapable, source.isSelectCapable},
          {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}};
}

InputSourceCatalog::InputSourceCatalog(std::shared_ptr<InputSourceRegistry> registry)
    : registry_(std::move(registry)) {}

std::optional<std::string> InputSourceCatalog::currentID() const {
  const auto current = registry_->currentKeyboardSource();
  if (!current) return std::nullopt;
  return textProperty(*registry_, *current, InputSourceRegistry::propertyID);
}

std::vector<InputSourceInfo> InputSourceCatalog::enabledKeyboardSources() const {
  // Keyboard category, any id; false limits the listing to the enabled sources.
  const auto list = registry_->list({std::string(InputSourceRegistry::categoryKeyboard), std::nullopt}, false);
  std::vector<InputSourceInfo> out;
  if (!list) return out;
  for (const auto source : *list) {
    auto id = textProperty(*registry_, source, InputSourceRegistry::propertyID);
    // A source whose id cannot be read is left out entirely. Every other property falls back to a
    // default instead.
    if (!id) continue;
    InputSourceInfo info;
    info.name = textProperty(*registry_, source, InputSourceRegistry::propertyLocalizedName).value_or(*id);
    info.type = textProperty(*registry_, source, InputSourceRegistry::propertyType).value_or("");
    info.languages = textListProperty(*registry_, source, InputSourceRegistry::propertyLanguages)
                         .value_or(std::vector<std::string>{});
    info.isSelectCapable = boolProperty(*registry_, source, InputSourceRegistry::propertySelectCapable).value_or(false);
    // The id is moved in only now, because the name fallback above still reads it.
    info.id = std::move(*id);
    out.push_back(std::move(info));
  }
  return out;
}

SelectResult InputSourceCatalog::select(const std::string& id) const {
  // Only enabled sources are searched, so an installed but disabled source gives notFound.
  // selectInstalled() searches all installed sources instead.
  const auto list = registry_->list(byID(id), false);
  if (!list || list->empty()) return SelectResult::notFound();
  const std::int32_t status = registry_->select(list->front());
  // Any non-zero platform status is passed on unchanged inside failed. When several sources share
  // an id, only the first listed is selected.
  return status == 0 ? SelectResult::selected() : SelectResult::failed(status);
}

bool InputSourceCatalog::isEnabled(const std::string& id) const {
  const auto list = registry_->list(byID(id), false);
  return list && !list->empty();
}

std::int32_t InputSourceCatalog::registerBundle(const std::string& path) const {
  return registry_->registerBundle(path);
}

std::optional<platform::InputSourceHandle> InputSourceCatalog::installedSource(const std::string& id) const {
  // true widens the search to sources that are installed but not enabled.
  const auto list = registry_->list(byID(id), true);
  if (!list || list->empty()) return std::nullopt;
  return list->front();
}

bool InputSourceCatalog::enable(const std::string& id) const {
  const auto source = installedSource(id);
  // False both when no installed source has the id and when the registry refuses; the two cases
  // are not told apart.
  return source && registry_->enable(*source) == 0;
}

bool InputSourceCatalog::selectInstalled(const std::string& id) const {
  const auto source = installedSource(id);
  return source && registry_->select(*source) == 0;
}

}  // namespace pommelbox
