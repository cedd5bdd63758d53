#pragma once
// Which region a folder belongs to: the home folder and the user roots rank
// first, the home Library and folders with noisy names (and all below them)
// last, everything else in between.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {

class RegionClassifier {
 public:
  RegionClassifier(std::string home, std::set<std::string> noisyNames, std::vector<std::string> userRoots);

  const std::string& home() const { return home_; }
  const std::set<std::string>& noisyNames() const { return noisyNames_; }
  const std::vector<std::string>& userRoots() const { return userRoots_; }

  SearchRegion region(std::string_view absolutePath) const;
  SearchRegion region(std::string_view directory, std::string_view name, SearchRegion parent) const;

  static const std::set<std::string>& defaultNoisyNames();

 private:
  bool isNoisyName(std::string_view name) const;
  bool isUserRoot(std::string_view path) const;

  std::string home_;
  std::set<std::string> noisyNames_;
  std::vector<std::string> userRoots_;
  // Canonical (NFC) forms, so that canonically equivalent spellings match.
  std::string canonicalHome_;
  std::string canonicalLibrary_;
  std::set<std::string, std::less<>> canonicalNoisy_;
  std::set<std::string, std::less<>> canonicalUserRoots_;
};

}  // namespace pommelbox
