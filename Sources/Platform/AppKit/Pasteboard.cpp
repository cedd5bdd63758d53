#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"

#include <algorithm>

namespace platform {

Pasteboard::Pasteboard() : control_(std::make_unique<Control>(*this)) {}
Pasteboard::~Pasteboard() = default;

std::int64_t Pasteboard::changeCount() const {
  std::lock_guard lock(mutex_);
  return changeCount_;
}

std::vector<std::string> Pasteboard::types() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> types;
  types.reserve(content_.size());
  for (const Representation& r : content_) types.push_back(r.type);
  return types;
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type) const {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    hook = onRead_;
  }
  if (hook) hook();
  std::lock_guard lock(mutex_);
  if (refused_) return std::nullopt;
  const auto it = std::find_if(content_.begin(), content_.end(),
                               [&](const Representation& r) { return r.type == type; });
  if (it == content_.end()) return std::nullopt;
  return it->data;
}

std::int64_t Pasteboard::clearContents() {
  std::lock_guard lock(mutex_);
  content_.clear();
  return ++changeCount_;
}

bool Pasteboard::setString(const std::string& text, const std::string& type) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(content_.begin(), content_.end(),
                               [&](const Representation& r) { return r.type == type; });
  if (it != content_.end()) {
    it->data = text;
  } else {
    content_.push_back({type, text});
  }
  return true;
}

void Pasteboard::Control::copy(std::vector<Representation> content) {
  std::lock_guard lock(pasteboard_.mutex_);
  pasteboard_.content_ = std::move(content);
  ++pasteboard_.changeCount_;
}

void Pasteboard::Control::copyString(const std::string& text) { copy({{typeString, text}}); }

void Pasteboard::Control::setReadingRefused(bool refused) {
  std::lock_guard lock(pasteboard_.mutex_);
  pasteboard_.refused_ = refused;
}

void Pasteboard::Control::setOnRead(std::function<void()> hook) {
  std::lock_guard lock(pasteboard_.mutex_);
  pasteboard_.onRead_ = std::move(hook);
}

std::vector<Pasteboard::Representation> Pasteboard::Control::content() const {
  std::lock_guard lock(pasteboard_.mutex_);
  return pasteboard_.content_;
}

}  // namespace platform
