/*
 * Builds a letter-trigram model of English from a word list plus a fixed list of technical terms,
 * and answers word checks against the learned set, the terms or a spell checker. Each learnable
 * entry is lower-cased and walked with a two-symbol context, counting each next letter and then an
 * end symbol. The constructor turns those counts into smoothed log probabilities in logProb_.
 * score() walks a word the same way and returns its mean log probability per step. The tables are
 * filled only in the constructor and only read afterwards.
 */
#include "PommelboxCore/Typo/EnglishModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Platform/AppKit/SpellChecker.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/SystemSpellChecker.h"

namespace pommelbox {
namespace {

// One count per two-symbol context (a, b), where symbol 0 marks the word boundary and a–z follow
// from 1.
constexpr std::size_t contextCount = EnglishModel::symbolCount * EnglishModel::symbolCount;

bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// The entry lower-cased as text::lowercased has it, when that is one or more
// letters a–z; none otherwise. An ASCII entry is copied only when it is
// such a word: a third of a word list ends in "'s".
std::optional<std::string> learnable(std::string_view entry) {
  // An empty entry teaches nothing, so blank lines of the word list are skipped.
  if (entry.empty()) return std::nullopt;
  // A non-ASCII entry counts only when Unicode lower-casing turns it into plain a–z; any other
  // entry, accented letters included, is dropped.
  if (!text::isASCII(entry)) {
    std::string lower = text::lowercased(entry);
    if (lower.empty() || !std::all_of(lower.begin(), lower.end(), isLowerLetter)) return std::nullopt;
    return lower;
  }
  if (!std::all_of(entry.begin(), entry.end(), text::isASCIILetter)) return std::nullopt;
  std::string lower(entry);
  for (char& c : lower) {
    // Every byte here is a letter, so any byte up to 'Z' is upper-case and is shifted down.
    if (c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Flattens (a, b, c) in row-major order: the context a, b picks a row of symbolCount entries, and
// c the column. For example, the start context (0, 0) followed by 'c' (symbol 3) gives index 3.
std::size_t index(std::size_t a, std::size_t b, std::size_t c) {
  return (a * EnglishModel::symbolCount + b) * EnglishModel::symbolCount + c;
}

}  // namespace

const std::vector<std::string_view>& EnglishModel::techTerms() {
  // These terms are accepted as words whatever the dictionary says, and fromWordList also learns
  // them into the model.
  static const std::vector<std::string_view> terms{
      "github", "gitlab",   "wifi",    "kubernetes", "docker",    "swiftui",   "typescript", "javascript",
      "macos",  "iphone",   "ipad",    "youtube",    "google",    "openai",    "chatgpt",    "slack",
      "notion", "figma",    "xcode",   "npm",        "pnpm",      "webpack",   "nginx",      "postgres",
      "redis",  "kakao",    "naver",   "bluetooth",  "usb",       "api",       "sdk",        "json",
      "yaml",   "html",     "css",     "http",       "https",     "localhost", "vscode",     "tmux",
      "zsh",    "homebrew", "claude",  "anthropic",  "pommelbox", "tech",      "ai",         "app",
      "apps",   "ui",       "ux",      "ios",        "pdf",       "url",       "ceo",        "cto",
      "pr",     "ml",       "db",      "os",         "ide",       "cli",       "gpu",        "cpu",
      "ram",    "saas",     "devops",  "frontend",   "backend",   "fullstack", "startup",    "openai",
      "gemini", "llm",      "prompt",  "bug",        "repo",      "commit",    "branch",     "ime",
      "ssh",    "sql",      "nosql",   "aws",        "gcp",       "vpn",       "dns",        "tcp",
      "udp",    "seo",      "ocr",     "wwdc",       "oauth",     "jwt",       "graphql",    "linux",
      "ubuntu", "debian",   "android", "chrome",     "safari",    "firefox",   "vim",        "neovim",
      "kotlin", "golang",   "nodejs",  "numpy",      "pandas",    "jupyter",   "pytorch",    "tensorflow",
      "cuda",   "wasm",     "regex",   "ci",         "cd",        "qa",        "ip",         "ml",
      "aiwa"};
  return terms;
}

const std::unordered_set<std::string_view>& EnglishModel::techSet() {
  // Built once from the list for constant-time lookups; a repeated term becomes one entry.
  static const std::unordered_set<std::string_view> set(techTerms().begin(), techTerms().end());
  return set;
}

std::shared_ptr<EnglishModel> EnglishModel::systemModel(const std::string& path,
                                                        std::shared_ptr<const platform::SpellChecker> spellChecker) {
  return fromWordList(path, SystemSpellChecker::create(std::move(spellChecker)));
}

std::shared_ptr<EnglishModel> EnglishModel::fromWordList(const std::string& path,
                                                         std::shared_ptr<EnglishWordChecking> spellChecker) {
  const platform::Result<std::string> contents = platform::files::readFile(path);
  // An unreadable file, or one that is not valid UTF-8, gives no model at all rather than an empty
  // one.
  if (!contents || !platform::unicode::isValidUtf8(*contents)) return nullptr;
  const std::string_view text = *contents;
  // Newlines plus one bounds the line count; it is used, with the term count, only to reserve the
  // word set.
  const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // The walk holds a view into contents, which stays alive because the constructor runs the walk
  // before this function returns.
  const EntryWalk entries = [text](const std::function<void(std::string_view)>& learn) {
    platform::unicode::forEachLine(text, learn);
    for (const std::string_view term : techTerms()) learn(term);
  };
  return std::shared_ptr<EnglishModel>(
      new EnglishModel(Learning{}, entries, lineCount + 1 + techTerms().size(), std::move(spellChecker)));
}

EnglishModel::EnglishModel(const std::vector<std::string>& words, const std::vector<std::string>& extraWords,
                           std::shared_ptr<EnglishWordChecking> spellChecker)
    : EnglishModel(
          Learning{},
          [&](const std::function<void(std::string_view)>& learn) {
            for (const std::string& w : words) learn(w);
            for (const std::string& w : extraWords) learn(w);
          },
          words.size() + extraWords.size(), std::move(spellChecker)) {}

EnglishModel::EnglishModel(Learning, const EntryWalk& entries, std::size_t expected,
                           std::shared_ptr<EnglishWordChecking> spellChecker)
    : spellChecker_(std::move(spellChecker)) {
  // Raw counts live only during construction; only the log probabilities are kept.
  std::vector<float> trigrams(tableSize, 0.0f);
  std::vector<float> contexts(contextCount, 0.0f);
  words_.reserve(expected);
  entries([&](std::string_view entry) {
    std::optional<std::string> lower = learnable(entry);
    if (!lower) return;
    std::size_t a = 0;
    std::size_t b = 0;
    for (const char letter : *lower) {
      // Maps 'a' to 1 through 'z' to 26, leaving 0 as the boundary symbol that pads the start.
      const auto c = static_cast<std::size_t>(letter - 'a') + 1;
      // For "at", the counted triples are (0, 0, a) and (0, a, t), and after the loop (a, t, 0).
      trigrams[index(a, b, c)] += 1.0f;
      contexts[a * symbolCount + b] += 1.0f;
      a = b;
      b = c;
    }
    // The end step lets the model judge how likely a word is to stop after its last two letters.
    trigrams[index(a, b, 0)] += 1.0f;
    contexts[a * symbolCount + b] += 1.0f;
    // A duplicate entry adds its counts again, but the set keeps one copy.
    words_.insert(std::move(*lower));
  });
  // Add-smoothing gives every next symbol an extra count of smoothing, so each context's
  // denominator grows by smoothing times symbolCount and its row still sums to one. A context
  // never seen gives every symbol the same probability, 1 over symbolCount.
  const float perContext = smoothing * static_cast<float>(symbolCount);
  for (std::size_t x = 0; x < contextCount; ++x) {
    const float denominator = contexts[x] + perContext;
    for (std::size_t c = 0; c < symbolCount; ++c) {
      const std::size_t i = x * symbolCount + c;
      logProb_[i] = std::log((trigrams[i] + smoothing) / denominator);
    }
  }
}

bool EnglishModel::isWord(std::string_view word) const {
  const std::string lower = text::lowercased(word);
  // Technical terms are accepted before any spell checker is asked.
  if (techSet().contains(lower)) return true;
  // With a spell checker, the learned set is not consulted, and the word goes to the checker in
  // its original casing.
  if (spellChecker_) return spellChecker_->isKnownWord(word);
  return words_.contains(lower);
}

bool EnglishModel::isDictionaryWord(std::string_view word) const {
  const std::string lower = text::lowercased(word);
  // Checks only the learned words and the terms, never the spell checker.
  return techSet().contains(lower) || words_.contains(lower);
}

bool EnglishModel::isTechTerm(std::string_view word) const { return techSet().contains(text::lowercased(word)); }

std::optional<float> EnglishModel::score(std::string_view word) const {
  const std::string lower = text::lowercased(word);
  if (lower.empty()) return std::nullopt;
  float sum = 0.0f;
  std::size_t a = 0;
  std::size_t b = 0;
  for (const char ch : lower) {
    // Any character outside a–z, digits and apostrophes included, gives no score rather than a
    // partial one.
    if (ch < 'a' || ch > 'z') return std::nullopt;
    const auto c = static_cast<std::size_t>(ch - 'a') + 1;
    sum += logProb_[index(a, b, c)];
    a = b;
    b = c;
  }
  sum += logProb_[index(a, b, 0)];
  // Divides by the number of steps, the letters plus the end step. For example, "at" averages
  // three log probabilities.
  return sum / static_cast<float>(lower.size() + 1);
}

}  // namespace pommelbox
