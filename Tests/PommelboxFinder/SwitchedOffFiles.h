#pragma once
// Contents of the app's file of switched-off Finder menu items, with the
// items each hides. The extension's reader and the app's must agree on
// every one, so both test binaries read this one table.

#include <set>
#include <string>
#include <vector>

namespace testing_support {

struct SwitchedOffFile {
  const char* what;
  std::string contents;
  std::set<std::string> hidden;
};

inline std::vector<SwitchedOffFile> switchedOffFiles() {
  return {
      {"as the app writes it", "copyPath\nnewFolder", {"copyPath", "newFolder"}},
      {"all four",
       "copyPath\nnewFolder\nnewTextFile\nopenTerminal",
       {"copyPath", "newFolder", "newTextFile", "openTerminal"}},
      {"empty", "", {}},
      {"Windows line ends", "copyPath\r\nnewFolder\r\n", {"copyPath", "newFolder"}},
      {"every other line break",
       "newFolder\rnewTextFile\vcopyPath\f\xC2\x85openTerminal\xE2\x80\xA8\xE2\x80\xA9",
       {"copyPath", "newFolder", "newTextFile", "openTerminal"}},
      {"blank lines and padding", "\n\n \t copyPath\t \n\n  \n newFolder", {"copyPath", "newFolder"}},
      {"no-break and ideographic spaces",
       "\xC2\xA0"
       "copyPath\xE3\x80\x80\n\xE2\x80\x83newFolder\xC2\xA0",
       {"copyPath", "newFolder"}},
      {"a leading byte-order mark",
       "\xEF\xBB\xBF"
       "copyPath\nnewFolder",
       {"copyPath", "newFolder"}},
      {"a mark further in is part of its line",
       "newFolder\n\xEF\xBB\xBF"
       "copyPath",
       {"newFolder"}},
      {"a zero-width space is no padding",
       "\xE2\x80\x8B"
       "copyPath",
       {}},
      {"other letter case and unknown words", "copypath\nNewFolder\nterminal\nopenTerminal x\nhello", {}},
      {"twice", "copyPath\ncopyPath", {"copyPath"}},
      {"not UTF-8", "copyPath\n\xFF\xFEnewFolder", {}},
      {"a cut-off character", "copyPath\nnewFolder\xE3\x80", {}},
      {"NUL in a line", std::string("copyPath\0\nnewFolder", 19), {"newFolder"}},
  };
}

}  // namespace testing_support
