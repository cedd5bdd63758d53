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

RuleStore::RuleStore(std::string filePath, platform::WallClock wallClock, platform::AdvisoryLock::Wait lockWait)
    : filePath_(std::move(filePath)), wallClock_(std::move(wallClock)), lockWait_(std::move(lockWait)) {}

std::string RuleStore::defaultFilePath() {
  std::string base = platform::paths::applicationSupport();
  if (base.empty()) base = files::join(platform::paths::home(), "Library/Application Support");
  return files::join(files::join(base, "Pommelbox"), "config.json");
}

void RuleStore::load() { adopt(readFile()); }

std::optional<std::string> RuleStore::readFile() {
  platform::Result<std::string> bytes = files::readFile(filePath_);
  if (bytes) return std::move(*bytes);
  // Only a path that certainly names nothing means "no rules yet": behind
  // one that cannot even be looked at there may be rules, which the first
  // edit would overwrite. Until a load succeeds again the store refuses
  // edits: the file now on disk is not the one in memory.
  if (!files::isMissing(bytes.error())) {
    isLoaded_ = false;
    throw ReadError(bytes.error().message);
  }
  return std::nullopt;
}

void RuleStore::adopt(const std::optional<std::string>& bytes) {
  if (!bytes) {
    config_ = Config::empty();
    fileBytes_.reset();
    isLoaded_ = true;
    return;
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
  fileBytes_ = bytes;
  isLoaded_ = true;
}

// Another process may have written the file since this store read it.
bool RuleStore::reloadIfChanged() {
  const std::optional<std::string> bytes = readFile();
  if (bytes == fileBytes_) return false;
  adopt(bytes);
  return true;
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

// `change` validates and edits a rule list, throwing StoreError when the
// edit does not apply to it. It runs on memory first, so a refused edit
// touches no file, and again on the file's newer rules when another process
// changed them.
template <class Change>
void RuleStore::edit(Change&& change) {
  Config next = config_;
  change(next.rules);
  // A bare file name lives in the working folder, which exists already.
  const std::string folder = files::parentPath(filePath_);
  if (!folder.empty()) {
    if (const platform::Result<> made = files::createDirectories(folder, 0755); !made) {
      throw StoreError(StoreError::WriteFailed{made.error().message});
    }
  }
  const platform::Result<platform::AdvisoryLock> lock =
      platform::AdvisoryLock::acquire(folder.empty() ? "." : folder, lockWait_);
  if (!lock) throw StoreError(StoreError::WriteFailed{lock.error().message});
  if (reloadIfChanged()) {
    next = config_;
    change(next.rules);
  }
  next.schemaVersion = hasShortcutRule(next.rules) ? Config::currentSchemaVersion : Config::baseSchemaVersion;
  save(next);
  config_ = std::move(next);
}

Rule RuleStore::add(const Rule& rule) {
  requireLoaded();
  edit([&](std::vector<Rule>& rules) {
    if (std::any_of(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == rule.id; })) {
      throw StoreError(StoreError::DuplicateId{rule.id});
    }
    if (auto issues = RuleValidator::issues(rule, rules); !issues.empty()) {
      throw StoreError(StoreError::Invalid{std::move(issues)});
    }
    rules.push_back(rule);
  });
  return rule;
}

void RuleStore::update(const Rule& rule) {
  requireLoaded();
  edit([&](std::vector<Rule>& rules) {
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == rule.id; });
    if (it == rules.end()) throw StoreError(StoreError::NotFound{rule.id});
    if (auto issues = RuleValidator::issues(rule, rules); !issues.empty()) {
      throw StoreError(StoreError::Invalid{std::move(issues)});
    }
    *it = rule;
  });
}

void RuleStore::remove(const std::string& id) {
  requireLoaded();
  edit([&](std::vector<Rule>& rules) {
    if (std::erase_if(rules, [&](const Rule& r) { return r.id == id; }) == 0) {
      throw StoreError(StoreError::NotFound{id});
    }
  });
}

void RuleStore::setEnabled(const std::string& id, bool enabled) {
  requireLoaded();
  edit([&](std::vector<Rule>& rules) {
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == id; });
    if (it == rules.end()) throw StoreError(StoreError::NotFound{id});
    it->enabled = enabled;
  });
}

void RuleStore::save(const Config& config) {
  std::string bytes;
  try {
    bytes = ConfigCoding::encode(config);
  } catch (const std::exception& e) {
    throw StoreError(StoreError::WriteFailed{e.what()});
  }
  if (const platform::Result<> written = files::writeAtomically(filePath_, bytes, 0600); !written) {
    throw StoreError(StoreError::WriteFailed{written.error().message});
  }
  fileBytes_ = std::move(bytes);
}

}  // namespace pommelbox
