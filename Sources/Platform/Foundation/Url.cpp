/*
 * Converts between URL text and decoded UrlComponents, and between local paths and "file" URLs.
 * parse works through the text in a fixed order: the fragment at the first "#", then the query at
 * the first "?", then a scheme if a colon comes before any slash, then an authority after "//",
 * and what remains is the path. Each piece is checked against its character class with rawFits and
 * then percent-decoded. string() goes the other way, encoding each decoded part with the class
 * from allowed(), so characters that would read as delimiters come back escaped. fileUrl and
 * filePath build and read "file" URLs on top of these components.
 */
#include "Platform/Foundation/Url.h"

#include "Platform/Foundation/Unicode.h"

#include <array>

namespace platform {
namespace {

// Character classes of RFC 3986, as a table over ASCII.
enum : std::uint8_t {
  unreservedClass = 1 << 0,  // A-Z a-z 0-9 - . _ ~
  subDelimClass = 1 << 1,    // ! $ & ' ( ) * + , ; =
};

// Built at compile time. Every character outside the listed sets stays 0 and matches no class, and
// the two sets share no character, so each entry holds at most one bit.
constexpr std::array<std::uint8_t, 128> makeClasses() {
  std::array<std::uint8_t, 128> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = unreservedClass;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = unreservedClass;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = unreservedClass;
  for (const char c : std::string_view("-._~")) t[static_cast<unsigned char>(c)] = unreservedClass;
  for (const char c : std::string_view("!$&'()*+,;=")) t[static_cast<unsigned char>(c)] = subDelimClass;
  return t;
}
constexpr auto classes = makeClasses();

// Bytes 128 and above lie outside the table and belong to no class, so percentEncoded escapes
// every byte of a multi-byte character: "é" becomes "%C3%A9".
bool inClass(char c, std::uint8_t mask) {
  const auto u = static_cast<unsigned char>(c);
  return u < 128 && (classes[u] & mask) != 0;
}

// Whether `c` may appear unencoded in `part`.
bool allowed(char c, UrlPart part) {
  // Unreserved characters pass in every part, and the cases below widen the set from user and host
  // up to query and fragment. "%" is in no class, so a literal percent sign is always written
  // "%25" and decodes back unchanged.
  if (inClass(c, unreservedClass)) return true;
  const bool subDelim = inClass(c, subDelimClass);
  switch (part) {
    case UrlPart::user:
    // A colon is not kept in a host, so a registered name "a:b" is written "a%3Ab" and cannot be
    // read back as a host and port.
    case UrlPart::host: return subDelim;
    case UrlPart::password: return subDelim || c == ':';
    case UrlPart::path: return subDelim || c == ':' || c == '@' || c == '/';
    case UrlPart::query:
    case UrlPart::fragment: return subDelim || c == ':' || c == '@' || c == '/' || c == '?';
    // "&" and "=" delimit items; "+" reads as a space to form decoders.
    case UrlPart::queryItem:
      return (subDelim && c != '&' && c != '=' && c != '+') || c == ':' || c == '@' || c == '/' || c == '?';
  }
  return false;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Needs a leading letter, then only letters, digits, "+", "-" or ".". "1x" and the empty string
// fail, so parse rejects a text starting with ":".
bool isScheme(std::string_view s) {
  if (s.empty() || !isAlpha(s[0])) return false;
  for (const char c : s) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Raw (still encoded) text of a component holds only its own characters and
// well-formed escapes; the escapes themselves are checked when decoding.
bool rawFits(std::string_view raw, UrlPart part) {
  for (const char c : raw) {
    if (c != '%' && !allowed(c, part)) return false;
  }
  return true;
}

// Both steps must pass: "a/b" as a host fails the class check, and "%FF" fails because it does not
// decode to UTF-8.
std::optional<std::string> decodedPart(std::string_view raw, UrlPart part) {
  if (!rawFits(raw, part)) return std::nullopt;
  return percentDecoded(raw);
}

bool isIpLiteral(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!isHexDigit(c) && c != ':' && c != '.') return false;
  }
  return s.find(':') != std::string_view::npos;
}

std::string lowercasedAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Splits the userinfo at the last "@" and the user from the password at the first ":". A bracketed
// host is kept as written and not decoded, while any other host is decoded with the host class.
// Returns false at the first bad piece, which can leave url partly filled.
bool parseAuthority(std::string_view authority, UrlComponents& url) {
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    const auto colon = userinfo.find(':');
    url.user = decodedPart(userinfo.substr(0, colon), UrlPart::user);
    if (!url.user) return false;
    if (colon != std::string_view::npos) {
      url.password = decodedPart(userinfo.substr(colon + 1), UrlPart::password);
      if (!url.password) return false;
    }
  }
  std::string_view portText;
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    // For "[::1]:80", close is 4, literal is "::1" and after is ":80".
    const std::string_view literal = authority.substr(1, close - 1);
    if (!isIpLiteral(literal)) return false;
    url.host = std::string(literal);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      portText = after.substr(1);
    }
  } else {
    const auto colon = authority.find(':');
    url.host = decodedPart(authority.substr(0, colon), UrlPart::host);
    if (!url.host) return false;
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  // An empty port text, as in "host:", leaves the port absent.
  if (!portText.empty()) {
    // At most five digits keeps the sum below 100000, so it cannot overflow before the range
    // check. "99999" passes here and is then rejected by the 65535 limit.
    if (portText.size() > 5) return false;
    std::uint32_t port = 0;
    for (const char c : portText) {
      if (!isDigit(c)) return false;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (port > 65535) return false;
    url.port = static_cast<std::uint16_t>(port);
  }
  return true;
}

}  // namespace

// Writes one "%XX" per byte with upper-case hex digits, so a space becomes "%20". The output is
// never shorter than the input.
std::string percentEncoded(std::string_view text, UrlPart part) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (allowed(c, part)) {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += digits[b >> 4];
      out += digits[b & 0x0F];
    }
  }
  return out;
}

// Each "%" must be followed by two hex digits in either case, so a trailing "%4" or "%zz" gives
// none. The whole result must be valid UTF-8: "%C3%A9" decodes to "é", while a lone "%FF" gives
// none. "%00" decodes to a NUL byte.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    if (!isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return std::nullopt;
    out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
    i += 2;
  }
  if (!unicode::isValidUtf8(out)) return std::nullopt;
  return out;
}

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
  // Rejects up front every byte that no part may hold raw, so the later class checks see only
  // printable ASCII.
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return std::nullopt;
    if (c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}') {
      return std::nullopt;
    }
  }
  UrlComponents url;
  std::string_view rest = text;

  // The fragment is cut first, so a "?" after the "#" stays in it: "a?b#c?d" has query "b" and
  // fragment "c?d".
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = decodedPart(rest.substr(hash + 1), UrlPart::fragment);
    if (!url.fragment) return std::nullopt;
    rest = rest.substr(0, hash);
  }
  // The query is checked as a whole, then split at each "&" and at the first "=" of each item, and
  // "+" is not turned into a space. "a=1&b&c=" gives a with "1", b with no value, and c with "". A
  // bare "?" gives an empty list, which is different from having no query.
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    const std::string_view query = rest.substr(question + 1);
    rest = rest.substr(0, question);
    if (!rawFits(query, UrlPart::query)) return std::nullopt;
    std::vector<QueryItem> items;
    if (!query.empty()) {
      std::size_t start = 0;
      while (true) {
        const auto amp = query.find('&', start);
        const std::string_view item = query.substr(start, amp == std::string_view::npos ? amp : amp - start);
        const auto eq = item.find('=');
        QueryItem decoded;
        auto name = percentDecoded(item.substr(0, eq));
        if (!name) return std::nullopt;
        decoded.name = std::move(*name);
        if (eq != std::string_view::npos) {
          decoded.value = percentDecoded(item.substr(eq + 1));
          if (!decoded.value) return std::nullopt;
        }
        items.push_back(std::move(decoded));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
      }
    }
    url.queryItems = std::move(items);
  }

  // A scheme is taken only when the colon comes before any slash. "a/b:c" has no scheme, and
  // "1a:b" gives none because "1a" is not a valid scheme.
  const auto colon = rest.find(':');
  const auto slash = rest.find('/');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    // A colon in the first segment: either a scheme or a malformed reference.
    if (!isScheme(rest.substr(0, colon))) return std::nullopt;
    url.scheme = lowercasedAscii(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto end = rest.find('/');
    if (!parseAuthority(rest.substr(0, end), url)) return std::nullopt;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  auto path = decodedPart(rest, UrlPart::path);
  if (!path) return std::nullopt;
  // Decoded, "/%2Fx" would read as the authority "x": parts no URL text can
  // give back.
  if (!url.host && path->starts_with("//")) return std::nullopt;
  url.path = std::move(*path);
  return url;
}

std::optional<std::string> UrlComponents::string() const {
  std::string out;
  if (!scheme.empty()) {
    if (!isScheme(scheme)) return std::nullopt;
    out += scheme;
    out += ':';
  }
  if (host) {
    out += "//";
    // A password without a user writes an empty user first, as ":secret@".
    if (user || password) {
      out += percentEncoded(user.value_or(""), UrlPart::user);
      if (password) {
        out += ':';
        out += percentEncoded(*password, UrlPart::password);
      }
      out += '@';
    }
    // A registered name may hold an escaped colon ("a%3Ab"); only an address
    // goes in brackets, anything else keeps the colon escaped.
    if (isIpLiteral(*host)) {
      out += '[' + *host + ']';
    } else {
      out += percentEncoded(*host, UrlPart::host);
    }
    if (port) out += ':' + std::to_string(*port);
    // After an authority the path must start with "/"; otherwise host "h" and path "x" would run
    // together as host "hx".
    if (!path.empty() && path[0] != '/') return std::nullopt;
    out += percentEncoded(path, UrlPart::path);
  } else {
    if (user || password || port) return std::nullopt;
    if (path.starts_with("//")) return std::nullopt;
    std::string encodedPath = percentEncoded(path, UrlPart::path);
    if (scheme.empty()) {
      // Without a scheme a colon in the first segment would read as one.
      for (std::size_t i = 0; i < encodedPath.size() && encodedPath[i] != '/'; ++i) {
        if (encodedPath[i] == ':') {
          encodedPath.replace(i, 1, "%3A");
          i += 2;
        }
      }
    }
    out += encodedPath;
  }
  if (queryItems) {
    out += '?';
    for (std::size_t i = 0; i < queryItems->size(); ++i) {
      const QueryItem& item = (*queryItems)[i];
      if (i > 0) out += '&';
      // The queryItem class writes "&", "=" and "+" as "%26", "%3D" and "%2B", so parse splits the
      // text back into the same items.
      out += percentEncoded(item.name, UrlPart::queryItem);
      if (item.value) {
        out += '=';
        out += percentEncoded(*item.value, UrlPart::queryItem);
      }
    }
  }
  if (fragment) {
    out += '#';
    out += percentEncoded(*fragment, UrlPart::fragment);
  }
  return out;
}

// Stops at the first item with that name, so later duplicates are never seen. An item without a
// value gives none, the same as a missing item.
std::optional<std::string> UrlComponents::queryValue(std::string_view name) const {
  if (!queryItems) return std::nullopt;
  for (const QueryItem& item : *queryItems) {
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

std::optional<UrlComponents> fileUrl(std::string_view absolutePath, bool isDirectory) {
  if (absolutePath.empty() || absolutePath[0] != '/') return std::nullopt;
  if (absolutePath.find('\0') != std::string_view::npos) return std::nullopt;
  // A repaired path would name another file.
  if (!unicode::isValidUtf8(absolutePath)) return std::nullopt;
  UrlComponents url;
  url.scheme = "file";
  url.host = "";
  url.path = std::string(absolutePath);
  if (isDirectory && !url.path.ends_with('/')) url.path += '/';
  return url;
}

// Accepts an absent or empty host, or "localhost" in any case. The NUL check is needed because the
// path is decoded, so "%00" in the text yields a NUL byte.
std::optional<std::string> filePath(const UrlComponents& url) {
  if (url.scheme != "file") return std::nullopt;
  if (url.host && !url.host->empty() && lowercasedAscii(*url.host) != "localhost") return std::nullopt;
  if (url.path.empty() || url.path[0] != '/') return std::nullopt;
  if (url.path.find('\0') != std::string::npos) return std::nullopt;
  std::string path = url.path;
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

}  // namespace platform
