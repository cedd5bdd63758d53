/*
 * Keeps two fixed key-to-text tables, English and Korean, and a process-wide current language that
 * setLanguage replaces. text searches the current language's table, then English, and returns the
 * key itself when neither has it.
 */
#include "PommelboxUI/L10n.h"

#include <map>

namespace pommelbox::L10n {
namespace {

using Table = std::map<std::string_view, std::string_view, std::less<>>;

const Table& englishTable() {
  static const Table table = {
      {"clipboardCopied", "Copied"},
      {"clipboardFavoriteAdded", "Added to favorites"},
  };
  return table;
}

const Table& koreanTable() {
  static const Table table = {
      {"clipboardCopied", "복사했습니다"},
      {"clipboardFavoriteAdded", "즐겨찾기에 추가했습니다"},
  };
  return table;
}

L10nLanguage current = L10nLanguage::english;

const Table& tableFor(L10nLanguage language) {
  // Any language other than korean maps to the English table.
  return language == L10nLanguage::korean ? koreanTable() : englishTable();
}

}  // namespace

L10nLanguage language() { return current; }

void setLanguage(L10nLanguage language) { current = language; }

std::string text(std::string_view key) {
  // In English both pointers name the same table, so it is searched twice. A key missing
  // everywhere, such as "unknownKey", comes back as "unknownKey".
  for (const Table* table : {&tableFor(current), &englishTable()}) {
    if (auto found = table->find(key); found != table->end()) return std::string(found->second);
  }
  return std::string(key);
}

}  // namespace pommelbox::L10n
