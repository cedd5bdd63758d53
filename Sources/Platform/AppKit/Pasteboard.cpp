/*
 * Keeps the content as typed representations under one mutex, with a change count raised only by
 * clearContents and the control face's copy. File lists are stored as line-feed-joined file URLs
 * under the file-URL type. The control face writes the same fields under the same mutex, and it
 * can refuse reads or set a read hook.
 */
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"

#include <algorithm>
#include <string_view>

#include "Platform/Foundation/Url.h"

namespace platform {

namespace {

// The file URLs of `paths`, one per line; none when a path forms none.
// Percent-encoding keeps line breaks in names out of the separators.
std::optional<std::string> fileURLLines(const std::vector<std::string>& paths) {
  std::string lines;
  for (const std::string& path : paths) {
    const auto url = fileUrl(path);
    const auto text = url ? url->string() : std::nullopt;
    // The first path that forms no URL fails the whole list, so writeFileURLs writes all or
    // nothing.
    if (!text) return std::nullopt;
    if (!lines.empty()) lines += '\n';
    lines += *text;
  }
  return lines;
}

}  // namespace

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
  // Copies the hook under the lock and calls it after unlocking, so a hook that copies through the
  // control face can take the mutex without deadlock.
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    hook = onRead_;
  }
  if (hook) hook();
  std::lock_guard lock(mutex_);
  // Refusal is checked after the hook, so a hook may turn it on for this very read.
  if (refused_) return std::nullopt;
  const auto it =
      std::find_if(content_.begin(), content_.end(), [&](const Representation& r) { return r.type == type; });
  if (it == content_.end()) return std::nullopt;
  return it->data;
}

std::int64_t Pasteboard::clearContents() {
  std::lock_guard lock(mutex_);
  content_.clear();
  // Pre-increment: the first clear on a fresh pasteboard answers 1.
  return ++changeCount_;
}

bool Pasteboard::setString(const std::string& text, const std::string& type) {
  std::lock_guard lock(mutex_);
  const auto it =
      std::find_if(content_.begin(), content_.end(), [&](const Representation& r) { return r.type == type; });
  // Writing a type already present replaces its data in place, keeping its position in types();
  // the change count is untouched.
  if (it != content_.end()) {
    it->data = text;
  } else {
    content_.push_back({type, text});
  }
  return true;
}

bool Pasteboard::writeFileURLs(const std::vector<std::string>& paths) {
  const auto lines = paths.empty() ? std::nullopt : fileURLLines(paths);
  return lines && setString(*lines, typeFileURL);
}

std::vector<std::string> Pasteboard::readFileURLs() const {
  std::vector<std::string> paths;
  const auto data = stringForType(typeFileURL);
  if (!data) return paths;
  std::string_view rest = *data;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // Tolerates CRLF line ends by dropping a trailing carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto url = UrlComponents::parse(line);
    if (auto path = url ? filePath(*url) : std::nullopt) paths.push_back(std::move(*path));
  }
  return paths;
}

bool Pasteboard::containsFileURLs() const { return !readFileURLs().empty(); }

void Pasteboard::Control::copy(std::vector<Representation> content) {
  std::lock_guard lock(pasteboard_.mutex_);
  pasteboard_.content_ = std::move(content);
  ++pasteboard_.changeCount_;
}

void Pasteboard::Control::copyString(const std::string& text) { copy({{typeString, text}}); }

void Pasteboard::Control::copyFileURLs(const std::vector<std::string>& paths) {
  std::vector<std::string> usable;
  for (const std::string& path : paths) {
    // Checks paths one at a time, so an unusable path drops only itself instead of failing the
    // whole copy.
    if (fileURLLines({path})) usable.push_back(path);
  }
  // With no usable paths the content becomes one empty file-URL entry, which readFileURLs reads as
  // no paths, and the count still rises.
  copy({{typeFileURL, fileURLLines(usable).value_or("")}});
}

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
