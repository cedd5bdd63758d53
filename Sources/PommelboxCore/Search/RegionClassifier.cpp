/*
 * Sorts absolute paths into the user, rest and noisy search regions. The constructor stores NFC
 * forms of the home folder, of home plus "/Library", of the noisy names and of the user roots, so
 * every lookup compares canonical text; ASCII input skips normalization because it is already
 * canonical. The one-argument region walks a whole path prefix by prefix. The three-argument
 * region classifies one walked entry from its parent's region. Once a path reaches noisy it stays
 * noisy, while user can still turn noisy lower down.
 */
#include "PommelboxCore/Search/RegionClassifier.h"

#include "Platform/Foundation/Unicode.h"

namespace pommelbox {
namespace {

bool isAsciiText(std::string_view s) {
  for (char c : s) {
    // A byte with the high bit set belongs to a multi-byte sequence, so the text may need
    // normalizing.
    if (static_cast<unsigned char>(c) & 0x80) return false;
  }
  return true;
}

// Most names are ASCII, whose canonical form is themselves.
std::string canonical(std::string_view s) { return isAsciiText(s) ? std::string(s) : platform::unicode::nfc(s); }

bool equalsCanonical(std::string_view s, const std::string& canonicalTarget) {
  return isAsciiText(s) ? s == canonicalTarget : platform::unicode::nfc(s) == canonicalTarget;
}

}  // namespace

RegionClassifier::RegionClassifier(std::string home, std::set<std::string> noisyNames,
                                   std::vector<std::string> userRoots)
    : home_(std::move(home)), noisyNames_(std::move(noisyNames)), userRoots_(std::move(userRoots)) {
  canonicalHome_ = canonical(home_);
  canonicalLibrary_ = canonicalHome_ + "/Library";
  for (const std::string& n : noisyNames_) canonicalNoisy_.insert(canonical(n));
  for (const std::string& r : userRoots_) canonicalUserRoots_.insert(canonical(r));
}

const std::set<std::string>& RegionClassifier::defaultNoisyNames() {
  static const std::set<std::string> names = {
      "node_modules", ".git",          ".build",      "DerivedData", ".cache", ".npm",   ".cargo",
      ".rustup",      "site-packages", "__pycache__", "Pods",        "Caches", ".Trash", ".gradle",
  };
  return names;
}

bool RegionClassifier::isNoisyName(std::string_view name) const {
  // The transparent std::less<> comparator lets the view be looked up without building a string.
  if (isAsciiText(name)) return canonicalNoisy_.find(name) != canonicalNoisy_.end();
  return canonicalNoisy_.count(platform::unicode::nfc(name)) > 0;
}

bool RegionClassifier::isUserRoot(std::string_view path) const {
  // With no user roots, no path needs normalizing to be rejected.
  if (canonicalUserRoots_.empty()) return false;
  if (isAsciiText(path)) return canonicalUserRoots_.find(path) != canonicalUserRoots_.end();
  return canonicalUserRoots_.count(platform::unicode::nfc(path)) > 0;
}

SearchRegion RegionClassifier::region(std::string_view absolutePath) const {
  // Components are rebuilt into `prefix` as "/" plus each non-empty component, so repeated slashes
  // collapse and a relative "a/b" is compared as "/a/b".
  const std::string path = canonical(absolutePath);
  SearchRegion result = SearchRegion::rest;
  std::string prefix;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) {
      const std::string_view component(path.data() + at, slash - at);
      prefix += '/';
      prefix += component;
      // Noisy is final; only a rest or user result can still change. With home "/Users/x",
      // "/Users/x/proj/node_modules/lib" goes rest, user at "/Users/x", then noisy at
      // "node_modules" and stays there.
      if (result != SearchRegion::noisy) {
        if (isNoisyName(component) || prefix == canonicalLibrary_) {
          result = SearchRegion::noisy;
        } else if (prefix == canonicalHome_ || isUserRoot(prefix)) {
          result = SearchRegion::user;
        }
      }
    }
    at = slash + 1;
  }
  return result;
}

SearchRegion RegionClassifier::region(std::string_view directory, std::string_view name, SearchRegion parent) const {
  // Noisy checks come before user checks, so an entry inside Library or with a noisy name is noisy
  // even below home.
  if (parent == SearchRegion::noisy) return SearchRegion::noisy;
  if (isNoisyName(name)) return SearchRegion::noisy;
  if (equalsCanonical(directory, canonicalLibrary_)) return SearchRegion::noisy;
  if (equalsCanonical(directory, canonicalHome_)) return SearchRegion::user;
  if (isUserRoot(directory)) return SearchRegion::user;
  // Otherwise the entry keeps its parent's region.
  return parent;
}

}  // namespace pommelbox
