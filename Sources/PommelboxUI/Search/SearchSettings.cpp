#include "PommelboxUI/Search/SearchSettings.h"

#include <algorithm>
#include <optional>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Notes/TextRules.h"
#include "PommelboxCore/Search/ParallelWalker.h"

namespace pommelbox {

namespace {

std::optional<std::string> clean(std::string_view path) {
  // Line breaks are not trimmed: a path may not hold one, but then it is
  // refused as given rather than quietly changed.
  std::string_view p = text_rules::trimmingWhitespace(path);
  if (!p.starts_with('/')) return std::nullopt;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return std::string(p);
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// As a string-array reader answers: every element must be a text, else none.
std::vector<std::string> storedList(const platform::DefaultsDomain& defaults, const char* key) {
  const std::optional<platform::PlistValue> value = defaults.object(key);
  if (!value || value->array() == nullptr) return {};
  std::vector<std::string> out;
  for (const platform::PlistValue& element : *value->array()) {
    if (element.text() == nullptr) return {};
    out.push_back(*element.text());
  }
  return out;
}

SearchSettings::Values storedValues(const platform::DefaultsDomain& defaults) {
  SearchSettings::Values v;
  v.enabled = defaults.boolean(SearchSettings::enabledKey);
  v.root = defaults.stringOrNumberAsText(SearchSettings::rootKey).value_or("/");
  v.extraIgnore = storedList(defaults, SearchSettings::ignoreKey);
  v.include = storedList(defaults, SearchSettings::includeKey);
  return v;
}

}  // namespace

std::vector<std::string> SearchSettings::Values::ignore() const {
  std::vector<std::string> out = search_defaults::ignore();
  out.insert(out.end(), extraIgnore.begin(), extraIgnore.end());
  return out;
}

std::string SearchSettings::Values::scopeKey() const {
  std::string key = root;
  for (const std::string& p : ignore()) key += "\n" + p;
  key += "\n|";
  for (const std::string& p : include) key += "\n" + p;
  return key;
}

SearchSettings::SearchSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : defaults_(std::move(defaults)),
      values_(storedValues(*defaults_)),
      enabled_(this, values_.enabled),
      root_(this, values_.root),
      extraIgnore_(this, values_.extraIgnore),
      include_(this, values_.include) {}

std::shared_ptr<SearchSettings> SearchSettings::ephemeral() {
  // In memory, so a preview can never write into the user's real settings.
  return std::make_shared<SearchSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.search.ephemeral." + platform::newUuidString()));
}

SearchSettings::Values SearchSettings::values() const {
  std::lock_guard guard(lock_);
  return values_;
}

bool SearchSettings::enabled() const { return values().enabled; }
std::string SearchSettings::root() const { return values().root; }
std::vector<std::string> SearchSettings::extraIgnore() const { return values().extraIgnore; }
std::vector<std::string> SearchSettings::include() const { return values().include; }

void SearchSettings::commit(Values next) {
  {
    std::lock_guard guard(lock_);
    values_ = next;
  }
  enabled_.set(next.enabled);
  root_.set(next.root);
  extraIgnore_.set(next.extraIgnore);
  include_.set(next.include);
}

void SearchSettings::writeList(const char* key, const std::vector<std::string>& list) {
  platform::PlistValue::Array array;
  for (const std::string& p : list) array.emplace_back(p);
  defaults_->set(key, platform::PlistValue(std::move(array)));
}

void SearchSettings::setEnabled(bool enabled) {
  Values next = values();
  next.enabled = enabled;
  commit(next);
  defaults_->set(enabledKey, platform::PlistValue(enabled));
}

void SearchSettings::setRoot(std::string_view path) {
  std::optional<std::string> cleaned = clean(path);
  if (!cleaned) return;
  Values next = values();
  next.root = *cleaned;
  commit(next);
  defaults_->set(rootKey, platform::PlistValue(*cleaned));
}

void SearchSettings::addIgnore(std::string_view path) {
  std::optional<std::string> cleaned = clean(path);
  Values next = values();
  if (!cleaned || contains(next.extraIgnore, *cleaned) || contains(search_defaults::ignore(), *cleaned)) return;
  next.extraIgnore.push_back(*cleaned);
  commit(next);
  writeList(ignoreKey, next.extraIgnore);
}

void SearchSettings::removeIgnore(std::string_view path) {
  Values next = values();
  std::erase(next.extraIgnore, path);
  commit(next);
  writeList(ignoreKey, next.extraIgnore);
}

void SearchSettings::addInclude(std::string_view path) {
  std::optional<std::string> cleaned = clean(path);
  Values next = values();
  if (!cleaned || contains(next.include, *cleaned)) return;
  next.include.push_back(*cleaned);
  commit(next);
  writeList(includeKey, next.include);
}

void SearchSettings::removeInclude(std::string_view path) {
  Values next = values();
  std::erase(next.include, path);
  commit(next);
  writeList(includeKey, next.include);
}

}  // namespace pommelbox
