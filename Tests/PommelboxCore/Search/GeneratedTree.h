/*
 * Test helpers that fill a temporary directory with a seeded random tree and then list that tree
 * independently with std::filesystem, so the walker's index can be compared against it entry by
 * entry. generateTree makes folders first, then files in every folder, then two links at the root.
 * listTree sorts its result, so the order of discovery does not matter.
 */
#pragma once
// A reproducible folder tree with mixed-case, Unicode and dotted names,
// noisy folders and symbolic links, plus a brute-force listing of it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace pommelbox::testing_search {

struct ListedEntry {
  std::string path;
  bool isDirectory = false;
  // Sorting orders entries by path only, while the defaulted equality also compares isDirectory.
  bool operator<(const ListedEntry& o) const { return path < o.path; }
  bool operator==(const ListedEntry&) const = default;
};

inline void generateTree(const std::string& root, unsigned seed, int folders, int filesPerFolder) {
  namespace fs = std::filesystem;
  // A fixed seed gives the same tree on every run, because the standard fixes mt19937's sequence.
  std::mt19937 random(seed);
  const std::vector<std::string> stems = {
      "report",       "Report",   "REPORT_2024", "old-report",  "notes",        "Notes",
      "photo",        "IMG_0042", "budget",      "caf\xC3\xA9", "Cafe\xCC\x81", "\xED\x95\x9C\xEA\xB8\x80",
      "\xC3\x84rger", "data",     "x",           "a.tar",       "readme",       "Makefile",
      ".hidden",      "2024",     "reports"};
  const std::vector<std::string> extensions = {"", ".pdf", ".PDF", ".txt", ".gz", ".md", ".pdfx", ".xlsx", ".jpg"};
  const std::vector<std::string> folderNames = {"src",  "Docs",  "2024",    "Reports", "node_modules",
                                                ".git", "build", "Library", "photos",  "\xEC\x82\xAC\xEC\xA7\x84",
                                                "deep"};
  std::vector<std::string> dirs = {root};
  for (int i = 0; i < folders; ++i) {
    // The parent is any folder made so far, so the depth grows at random. The reference is used
    // before dirs grows.
    const std::string& parent = dirs[random() % dirs.size()];
    std::string name = folderNames[random() % folderNames.size()];
    if (random() % 3 == 0) name += std::to_string(i);
    const std::string path = parent + "/" + name;
    // A name already taken under the same parent is skipped, so fewer than `folders` folders may
    // appear.
    if (fs::exists(path)) continue;
    fs::create_directory(path);
    dirs.push_back(path);
  }
  int serial = 0;
  for (const std::string& dir : dirs) {
    for (int k = 0; k < filesPerFolder; ++k) {
      std::string name = stems[random() % stems.size()];
      // About half the names get a unique serial. A repeat of the others rewrites an existing file
      // and adds no entry.
      if (random() % 2) name += "-" + std::to_string(serial++);
      name += extensions[random() % extensions.size()];
      std::ofstream(dir + "/" + name) << name;
    }
  }
  // A link to a folder is indexed as a file and never followed.
  fs::create_directory_symlink(dirs.back(), root + "/link-to-folder");
  // A link to a path that does not exist, which must still be listed.
  fs::create_symlink(root + "/missing", root + "/dangling");
}

// Every entry below root, links not followed, like `find root -mindepth 1`.
inline std::vector<ListedEntry> listTree(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<ListedEntry> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // is_directory follows links, so the link check makes a link to a folder count as a file. The
    // iterator itself does not descend into links.
    out.push_back({it->path().string(), it->is_directory() && !it->is_symlink()});
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace pommelbox::testing_search
