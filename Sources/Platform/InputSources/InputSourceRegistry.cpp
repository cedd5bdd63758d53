#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"

#include <algorithm>

namespace platform {

InputSourceRegistry::InputSourceRegistry(RunLoop& loop) : loop_(loop), control_(std::make_unique<Control>(*this)) {}

InputSourceRegistry::~InputSourceRegistry() {
  if (pendingSelect_) pendingSelect_->invalidate();
}

InputSourceRegistry::Source* InputSourceRegistry::find(InputSourceHandle handle) {
  for (Source& s : sources_) {
    if (s.handle == handle) return &s;
  }
  return nullptr;
}

const InputSourceRegistry::Source* InputSourceRegistry::find(InputSourceHandle handle) const {
  return const_cast<InputSourceRegistry*>(this)->find(handle);
}

std::string InputSourceRegistry::idOf(const Source& source) const {
  const auto it = source.properties.find(propertyID);
  if (it == source.properties.end() || it->second.text() == nullptr) return {};
  return *it->second.text();
}

InputSourceRegistry::Source* InputSourceRegistry::findID(const std::string& id) {
  for (Source& s : sources_) {
    if (idOf(s) == id) return &s;
  }
  return nullptr;
}

std::optional<std::vector<InputSourceHandle>> InputSourceRegistry::list(const Filter& filter,
                                                                        bool includeAllInstalled) const {
  if (listUnavailable_) return std::nullopt;
  std::vector<InputSourceHandle> result;
  for (const Source& s : sources_) {
    if (!includeAllInstalled && !s.enabled) continue;
    if (filter.id && idOf(s) != *filter.id) continue;
    if (filter.category) {
      const auto it = s.properties.find(propertyCategory);
      if (it == s.properties.end() || it->second.text() == nullptr || *it->second.text() != *filter.category) continue;
    }
    result.push_back(s.handle);
  }
  return result;
}

std::optional<PlistValue> InputSourceRegistry::property(InputSourceHandle source, const std::string& name) const {
  const Source* s = find(source);
  if (s == nullptr) return std::nullopt;
  const auto it = s->properties.find(name);
  if (it == s->properties.end()) return std::nullopt;
  return it->second;
}

std::optional<InputSourceHandle> InputSourceRegistry::currentKeyboardSource() const { return current_; }

std::int32_t InputSourceRegistry::select(InputSourceHandle handle) {
  ++selectRequests_;
  Source* s = find(handle);
  if (s == nullptr) return statusParameterError;
  const auto capable = s->properties.find(propertySelectCapable);
  if (capable == s->properties.end() || capable->second.boolValue() != true) return statusParameterError;
  const std::string id = idOf(*s);
  if (const auto refusal = refusals_.find(id); refusal != refusals_.end()) return refusal->second;
  if (pendingSelect_) {
    pendingSelect_->invalidate();
    pendingSelect_.reset();
  }
  if (const auto never = neverConfirmed_.find(id); never != neverConfirmed_.end() && never->second) return 0;
  const auto latency = latency_.find(id);
  const double delay = latency != latency_.end() ? latency->second : defaultLatency_;
  if (delay <= 0) {
    makeCurrent(handle);
  } else {
    // A timer in the common modes, as the system's answer arrives whatever
    // mode the run loop waits in.
    pendingSelect_ = loop_.addTimer(
        delay, false,
        [this, handle] {
          pendingSelect_.reset();
          makeCurrent(handle);
        },
        RunLoop::commonModes);
  }
  return 0;
}

void InputSourceRegistry::makeCurrent(InputSourceHandle handle) {
  if (current_ == handle) return;
  current_ = handle;
  post(selectedSourceChangedNotification);
}

std::int32_t InputSourceRegistry::enable(InputSourceHandle handle) {
  Source* s = find(handle);
  if (s == nullptr) return statusParameterError;
  if (!s->enabled) {
    s->enabled = true;
    post(enabledSourcesChangedNotification);
  }
  return 0;
}

std::int32_t InputSourceRegistry::disable(InputSourceHandle handle) {
  Source* s = find(handle);
  if (s == nullptr) return statusParameterError;
  if (s->enabled) {
    s->enabled = false;
    post(enabledSourcesChangedNotification);
  }
  return 0;
}

std::int32_t InputSourceRegistry::registerBundle(const std::string& path) {
  const auto it = bundles_.find(path);
  if (it == bundles_.end()) return statusParameterError;
  for (const auto& properties : it->second) {
    std::string id;
    if (const auto p = properties.find(propertyID); p != properties.end() && p->second.text() != nullptr) {
      id = *p->second.text();
    }
    if (!id.empty() && findID(id) != nullptr) continue;
    sources_.push_back({InputSourceHandle{nextSerial_++}, properties, false});
  }
  return 0;
}

void InputSourceRegistry::post(const char* name) { center_.post(name); }

NotificationCenter& InputSourceRegistry::notificationCenter() { return center_; }

// MARK: Control

InputSourceHandle InputSourceRegistry::Control::install(PlistValue::Dictionary properties, bool enabled) {
  const InputSourceHandle handle{registry_.nextSerial_++};
  registry_.sources_.push_back({handle, std::move(properties), enabled});
  if (enabled) registry_.post(enabledSourcesChangedNotification);
  return handle;
}

InputSourceHandle InputSourceRegistry::Control::installKeyboard(const std::string& id, const std::string& name,
                                                                const std::string& type,
                                                                std::vector<std::string> languages,
                                                                bool selectCapable, bool enabled) {
  PlistValue::Array langs;
  for (auto& l : languages) langs.emplace_back(std::move(l));
  return install({{propertyID, id},
                  {propertyLocalizedName, name},
                  {propertyType, type},
                  {propertyLanguages, std::move(langs)},
                  {propertySelectCapable, selectCapable},
                  {propertyCategory, categoryKeyboard}},
                 enabled);
}

void InputSourceRegistry::Control::provideBundle(const std::string& path,
                                                 std::vector<PlistValue::Dictionary> sources) {
  registry_.bundles_[path] = std::move(sources);
}

void InputSourceRegistry::Control::setEnabled(const std::string& id, bool enabled) {
  if (Source* s = registry_.findID(id)) {
    if (enabled) {
      registry_.enable(s->handle);
    } else {
      registry_.disable(s->handle);
    }
  }
}

void InputSourceRegistry::Control::userSelect(const std::string& id) {
  if (Source* s = registry_.findID(id)) {
    if (registry_.pendingSelect_) {
      registry_.pendingSelect_->invalidate();
      registry_.pendingSelect_.reset();
    }
    registry_.makeCurrent(s->handle);
  }
}

void InputSourceRegistry::Control::clearCurrent() { registry_.current_.reset(); }

void InputSourceRegistry::Control::setSwitchLatency(double seconds) { registry_.defaultLatency_ = seconds; }
void InputSourceRegistry::Control::setSwitchLatency(const std::string& id, double seconds) {
  registry_.latency_[id] = seconds;
}
void InputSourceRegistry::Control::setNeverConfirmed(const std::string& id, bool never) {
  registry_.neverConfirmed_[id] = never;
}
void InputSourceRegistry::Control::refuseSelect(const std::string& id, std::optional<std::int32_t> status) {
  if (status) {
    registry_.refusals_[id] = *status;
  } else {
    registry_.refusals_.erase(id);
  }
}
void InputSourceRegistry::Control::setListUnavailable(bool unavailable) { registry_.listUnavailable_ = unavailable; }

std::optional<std::string> InputSourceRegistry::Control::currentID() const {
  if (!registry_.current_) return std::nullopt;
  const Source* s = registry_.find(*registry_.current_);
  if (s == nullptr) return std::nullopt;
  return registry_.idOf(*s);
}

}  // namespace platform
