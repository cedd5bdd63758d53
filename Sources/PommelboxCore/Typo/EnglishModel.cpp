#include "PommelboxCore/Typo/EnglishModel.h"

#include <cmath>
#include <cstdint>

#include "Platform/AppKit/SpellChecker.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/TextCharacters.h"
#include "PommelboxCore/Typo/SystemSpellChecker.h"

namespace pommelbox {
namespace {

constexpr std::size_t contextCount = EnglishModel::symbolCount * EnglishModel::symbolCount;

// Letters a–z become 1...26; anything else (capitals included: callers
// lower-case first) makes the whole text unusable.
bool symbols(std::string_view text, std::vector<std::uint8_t>& out) {
  out.clear();
  for (const char c : text) {
    if (c < 'a' || c > 'z') return false;
    out.push_back(static_cast<std::uint8_t>(c - 'a' + 1));
  }
  return true;
}

std::size_t index(std::size_t a, std::size_t b, std::size_t c) {
  return (a * EnglishModel::symbolCount + b) * EnglishModel::symbolCount + c;
}

}  // namespace

const std::vector<std::string_view>& EnglishModel::techTerms() {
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
  static const std::unordered_set<std::string_view> set(techTerms().begin(), techTerms().end());
  return set;
}

std::shared_ptr<EnglishModel> EnglishModel::systemModel(const std::string& path,
                                                        std::shared_ptr<const platform::SpellChecker> spellChecker) {
  const platform::Result<std::string> contents = platform::files::readFile(path);
  if (!contents || !platform::unicode::isValidUtf8(*contents)) return nullptr;
  std::shared_ptr<EnglishWordChecking> checker;
  if (spellChecker) checker = SystemSpellChecker::create(std::move(spellChecker));
  const std::vector<std::string> extra(techTerms().begin(), techTerms().end());
  const std::vector<std::string_view> pieces = platform::unicode::lines(*contents);
  const std::vector<std::string> words(pieces.begin(), pieces.end());
  return std::make_shared<EnglishModel>(words, extra, std::move(checker));
}

EnglishModel::EnglishModel(const std::vector<std::string>& words, const std::vector<std::string>& extraWords,
                           std::shared_ptr<EnglishWordChecking> spellChecker)
    : spellChecker_(std::move(spellChecker)) {
  std::vector<float> trigrams(tableSize, 0.0f);
  std::vector<float> contexts(contextCount, 0.0f);
  std::vector<std::uint8_t> s;
  words_.reserve(words.size() + extraWords.size());
  auto count = [&](const std::string& entry) {
    std::string lower = text::lowercased(entry);
    if (lower.empty() || !symbols(lower, s)) return;
    std::size_t a = 0;
    std::size_t b = 0;
    for (const std::uint8_t c : s) {
      trigrams[index(a, b, c)] += 1.0f;
      contexts[a * symbolCount + b] += 1.0f;
      a = b;
      b = c;
    }
    trigrams[index(a, b, 0)] += 1.0f;
    contexts[a * symbolCount + b] += 1.0f;
    words_.insert(std::move(lower));
  };
  for (const std::string& w : words) count(w);
  for (const std::string& w : extraWords) count(w);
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
  if (techSet().contains(lower)) return true;
  if (spellChecker_) return spellChecker_->isKnownWord(word);
  return words_.contains(lower);
}

bool EnglishModel::isDictionaryWord(std::string_view word) const {
  const std::string lower = text::lowercased(word);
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
    if (ch < 'a' || ch > 'z') return std::nullopt;
    const auto c = static_cast<std::size_t>(ch - 'a') + 1;
    sum += logProb_[index(a, b, c)];
    a = b;
    b = c;
  }
  sum += logProb_[index(a, b, 0)];
  return sum / static_cast<float>(lower.size() + 1);
}

}  // namespace pommelbox
