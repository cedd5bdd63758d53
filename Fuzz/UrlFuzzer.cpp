// URLs reach the app from outside: "pommelbox://" links opened by any program,
// update feed entries, file URLs of dropped items. Any text parses or is
// refused; what parses prints to a text that parses to the same components,
// and percent-encoding any UTF-8 text decodes back to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto url = UrlComponents::parse(text)) {
    const auto printed = url->string();
    if (!printed) std::abort();
    const auto again = UrlComponents::parse(*printed);
    if (!again || !(*again == *url)) std::abort();
    (void)filePath(*url);
    (void)url->queryValue("q");
  }
  if (auto decoded = percentDecoded(text); decoded && !unicode::isValidUtf8(*decoded)) std::abort();
  if (unicode::isValidUtf8(text)) {
    for (UrlPart part : {UrlPart::user, UrlPart::password, UrlPart::host, UrlPart::path, UrlPart::query,
                         UrlPart::queryItem, UrlPart::fragment}) {
      const auto decoded = percentDecoded(percentEncoded(text, part));
      if (!decoded || *decoded != text) std::abort();
    }
    if (auto file = fileUrl(text)) {
      const auto path = filePath(*file);
      if (!path) std::abort();
    }
  }
  return 0;
}
