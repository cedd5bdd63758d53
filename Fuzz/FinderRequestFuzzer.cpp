// Finder requests arrive as URLs that any program can open. Every text gives
// a request that passes the checks, or none; the copy-path text holds only
// plain absolute paths. The file system is not touched beyond existence
// tests: the folders named must exist, and nothing is created.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderRequestURL.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/NewFile.h"

using namespace pommelbox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const LiveFinderFileSystem fs;
  if (const auto request = NewFile::request(url, fs)) {
    if (!FinderRequestURL::isPlainAbsolutePath(request->dir) || !fs.isDirectory(request->dir)) std::abort();
  }
  if (const auto text = FinderCopyPath::request(url)) {
    std::size_t start = 0;
    while (start <= text->size()) {
      const std::size_t end = std::min(text->find('\n', start), text->size());
      if (!FinderRequestURL::isPlainAbsolutePath(text->substr(start, end - start))) std::abort();
      start = end + 1;
    }
  }
  if (const auto folder = FinderTerminal::request(url, fs)) {
    if (!fs.isDirectory(*folder)) std::abort();
  }
  return 0;
}
