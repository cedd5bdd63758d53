/*
 * Holds the search settings over a defaults domain together with a locked copy of their values.
 * Each Setting's subscriber writes into values_, so values() returns one consistent set from any
 * thread. Values derives the full ignore list and the scope key that the service compares between
 * builds. The add and remove methods rebuild a whole list and set it back.
 */
#include "PommelboxUI/Search/SearchSettings.h"

#include <algorithm>
#include <optional>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxCore/Storage/TextRules.h"

namespace pommelbox {

namespace {

std::optional<std::string> clean(std::string_view path) {
  // Line breaks are not trimmed: a path may not hold one, but then it is
  // refused as given rather than quietly changed.
  std::string_view p = text_rules::trimmingWhitespace(path);
  // Example: "/Volumes/Data//" becomes "/Volumes/Data", "relative/x" gives nullopt, and "/" stays
  // "/" because the loop keeps one character.
  if (!p.starts_with('/')) return std::nullopt;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return std::string(p);
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::vector<std::string> SearchSettings::Values::ignore() const {
  // Defaults first, then the user's extras; addIgnore keeps the two lists from overlapping.
  std::vector<std::string> out = search_defaults::ignore();
  out.insert(out.end(), extraIgnore.begin(), extraIgnore.end());
  return out;
}

std::string SearchSettings::Values::scopeKey() const {
  // Example: root "/", ignore ["/a"] and include ["/b"] give "/\n/a\n|\n/b"; the "|" line
  // separates the ignore list from the include list, so one folder moving from one list to the
  // other changes the key.
  std::string key = root;
  for (const std::string& p : ignore()) key += "\n" + p;
  key += "\n|";
  for (const std::string& p : include) key += "\n" + p;
  return key;
}

SearchSettings::SearchSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : enabled(this, defaults, {.key = enabledKey}),
      root(this, defaults, {.key = rootKey, .defaultValue = "/", .validate = clean}),
      extraIgnore(this, defaults, {.key = ignoreKey}),
      include(this, defaults, {.key = includeKey}),
      defaults_(std::move(defaults)),
      values_{enabled(), root(), extraIgnore(), include()} {
  // values_ is seeded from the settings before the mirrors subscribe, so values() is filled from
  // the start.
  mirrors_.push_back(mirror(enabled, &Values::enabled));
  mirrors_.push_back(mirror(root, &Values::root));
  mirrors_.push_back(mirror(extraIgnore, &Values::extraIgnore));
  mirrors_.push_back(mirror(include, &Values::include));
}

// A setting's own subscribers hear of a value before its owner announces the
// change, so whoever reacts to the announcement already reads it in values().
template <class T>
platform::Subscription SearchSettings::mirror(platform::Setting<T>& setting, T Values::*field) {
  return setting.subscribe(
      [this, field](const T& value) {
        std::lock_guard guard(lock_);
        values_.*field = value;
      },
      {.queue = nullptr});
}

std::shared_ptr<SearchSettings> SearchSettings::ephemeral() {
  // In memory, so it can never write into the user's real settings.
  return std::make_shared<SearchSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.search.ephemeral." + platform::newUuidString()));
}

SearchSettings::Values SearchSettings::values() const {
  std::lock_guard guard(lock_);
  return values_;
}

void SearchSettings::setEnabled(bool on) { enabled.set(on); }

// The root Setting was built with clean as its validator.
void SearchSettings::setRoot(std::string_view path) { root.set(std::string(path)); }

void SearchSettings::addIgnore(std::string_view path) {
  const std::optional<std::string> cleaned = clean(path);
  // Duplicates, default ignores and paths that are not absolute are dropped without a word.
  if (!cleaned || contains(extraIgnore(), *cleaned) || contains(search_defaults::ignore(), *cleaned)) return;
  std::vector<std::string> next = extraIgnore();
  next.push_back(*cleaned);
  extraIgnore.set(std::move(next));
}

void SearchSettings::removeIgnore(std::string_view path) {
  std::vector<std::string> next = extraIgnore();
  // Compares the text as given, without clean(); a path not in the list leaves it unchanged, but
  // it is still set.
  std::erase(next, path);
  extraIgnore.set(std::move(next));
}

void SearchSettings::addInclude(std::string_view path) {
  const std::optional<std::string> cleaned = clean(path);
  // Unlike addIgnore, an include is not checked against the ignore lists.
  if (!cleaned || contains(include(), *cleaned)) return;
  std::vector<std::string> next = include();
  next.push_back(*cleaned);
  include.set(std::move(next));
}

void SearchSettings::removeInclude(std::string_view path) {
  std::vector<std::string> next = include();
  std::erase(next, path);
  include.set(std::move(next));
}

}  // namespace pommelbox
