#include "PommelboxCore/Config/RuleStore.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "PommelboxCore/Config/ConfigCoding.h"

namespace pommelbox {

namespace files = platform::files;

namespace {

std::string describe(const RuleStore::StoreError::Value& value) {
  using E = RuleStore::StoreError;
  if (const auto* e = std::get_if<E::Corrupt>(&value)) {
    return "the rule file cannot be decoded" + (e->backupPath ? "; a copy is at " + *e->backupPath : std::string());
  }
  if (const auto* e = std::get_if<E::UnsupportedSchemaVersion>(&value)) {
    return "the rule file has the newer schema version " + std::to_string(e->version);
  }
  if (std::holds_alternative<E::Invalid>(value)) return "the rule is not valid";
  if (const auto* e = std::get_if<E::DuplicateId>(&value)) return "a rule with the id " + e->id + " exists";
  if (const auto* e = std::get_if<E::NotFound>(&value)) return "no rule has the id " + e->id;
  if (const auto* e = std::get_if<E::WriteFailed>(&value)) {
    return "the rule file could not be written: " + e->description;
  }
  return "the rule file has not been loaded";
}

bool hasShortcutRule(const std::vector<Rule>& rules) {
  return std::any_of(rules.begin(), rules.end(), [](const Rule& r) { return r.trigger.isShortcut(); });
}

}  // namespace

RuleStore::StoreError::StoreError(Value value) : value_(std::move(value)), what_(describe(value_)) {}

RuleStore::RuleStore(std::string filePath, platform::WallClock wallClock)
    : filePath_(std::move(filePath)), wallClock_(std::move(wallClock)) {}

std::string RuleStore::defaultFilePath() {
  std::string base = platform::paths::applicationSupport();
  if (base.empty()) base = files::join(platform::paths::home(), "Library/Application Support");
  return files::join(files::join(base, "Pommelbox"), "config.json");
}

void RuleStore::load() {
  std::string readError;
  const std::optional<std::string> bytes = files::readFile(filePath_, &readError);
  // Only a path that certainly names nothing means "no rules yet": behind
  // one that cannot even be looked at there may be rules, which the first
  // edit would overwrite.
  if (!bytes && files::isMissing(filePath_)) {
    config_ = Config::empty();
    isLoaded_ = true;
    return;
  }
  // Until a load succeeds again the store refuses edits: the file now on
  // disk is not the one in memory, and an edit would overwrite it.
  if (!bytes) {
    isLoaded_ = false;
    throw ReadError(readError);
  }
  if (const auto version = ConfigCoding::probeSchemaVersion(*bytes);
      version && *version > Config::currentSchemaVersion) {
    isLoaded_ = false;
    throw StoreError(StoreError::UnsupportedSchemaVersion{*version});
  }
  try {
    config_ = ConfigCoding::decode(*bytes);
  } catch (const ConfigCoding::DecodingError&) {
    isLoaded_ = false;
    throw StoreError(StoreError::Corrupt{backUp()});
  }
  isLoaded_ = true;
}

std::optional<std::string> RuleStore::backUp() {
  const double now = wallClock_();
  // A clock outside the range of whole seconds cannot name a file.
  if (!std::isfinite(now) || std::abs(now) >= 9.2e18) return std::nullopt;
  const std::string path = filePath_ + ".corrupt-" + std::to_string(static_cast<long long>(std::trunc(now)));
  if (!files::copyFile(filePath_, path)) return std::nullopt;
  return path;
}

void RuleStore::requireLoaded() const {
  if (!isLoaded_) throw StoreError(StoreError::NotLoaded{});
}

template <class Change>
void RuleStore::edit(Change&& change) {
  const Config before = config_;
  change(config_.rules);
  config_.schemaVersion = hasShortcutRule(config_.rules) ? Config::currentSchemaVersion : Config::baseSchemaVersion;
  try {
    save();
  } catch (...) {
    config_ = before;
    throw;
  }
}

Rule RuleStore::add(const Rule& rule) {
  requireLoaded();
  const auto& rules = config_.rules;
  if (std::any_of(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == rule.id; })) {
    throw StoreError(StoreError::DuplicateId{rule.id});
  }
  if (auto issues = RuleValidator::issues(rule, rules); !issues.empty()) {
    throw StoreError(StoreError::Invalid{std::move(issues)});
  }
  edit([&](std::vector<Rule>& list) { list.push_back(rule); });
  return rule;
}

void RuleStore::update(const Rule& rule) {
  requireLoaded();
  const auto& rules = config_.rules;
  const auto it = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == rule.id; });
  if (it == rules.end()) throw StoreError(StoreError::NotFound{rule.id});
  if (auto issues = RuleValidator::issues(rule, rules); !issues.empty()) {
    throw StoreError(StoreError::Invalid{std::move(issues)});
  }
  const auto index = static_cast<std::size_t>(it - rules.begin());
  edit([&](std::vector<Rule>& list) { list[index] = rule; });
}

void RuleStore::remove(const std::string& id) {
  requireLoaded();
  const auto& rules = config_.rules;
  if (std::none_of(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == id; })) {
    throw StoreError(StoreError::NotFound{id});
  }
  edit([&](std::vector<Rule>& list) { std::erase_if(list, [&](const Rule& r) { return r.id == id; }); });
}

void RuleStore::setEnabled(const std::string& id, bool enabled) {
  requireLoaded();
  const auto& rules = config_.rules;
  const auto it = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == id; });
  if (it == rules.end()) throw StoreError(StoreError::NotFound{id});
  const auto index = static_cast<std::size_t>(it - rules.begin());
  edit([&](std::vector<Rule>& list) { list[index].enabled = enabled; });
}

void RuleStore::save() {
  std::string error;
  // A bare file name lives in the working folder, which exists already.
  if (const std::string folder = files::parentPath(filePath_);
      !folder.empty() && !files::createDirectories(folder, 0755, &error)) {
    throw StoreError(StoreError::WriteFailed{error});
  }
  std::string bytes;
  try {
    bytes = ConfigCoding::encode(config_);
  } catch (const std::exception& e) {
    throw StoreError(StoreError::WriteFailed{e.what()});
  }
  if (!files::writeAtomically(filePath_, bytes, 0600, &error)) {
    throw StoreError(StoreError::WriteFailed{error});
  }
}

}  // namespace pommelbox
