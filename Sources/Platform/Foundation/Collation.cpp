#include "Platform/Foundation/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform::collation {

namespace {

// Building a collator is costly; keep one per thread and per default locale
// (collators are not safe to share between threads).
const icu::Collator* standardCollator() {
  thread_local std::unique_ptr<icu::Collator> collator;
  thread_local std::string localeName;
  icu::Locale locale = icu::Locale::getDefault();
  // With no locale set ICU falls back to en_US_POSIX, whose collation is
  // plain ASCII order; a person's list never sorts that way, so use the
  // root order instead.
  if (std::string_view(locale.getName()).starts_with("en_US_POSIX")) locale = icu::Locale::getRoot();
  if (!collator || localeName != locale.getName()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !made) return nullptr;
    made->setStrength(icu::Collator::SECONDARY);
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_FAILURE(status)) return nullptr;
    collator = std::move(made);
    localeName = locale.getName();
  }
  return collator.get();
}

}  // namespace

int localizedStandardCompare(std::string_view a, std::string_view b) {
  if (const icu::Collator* c = standardCollator()) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status)) return static_cast<int>(r);
  }
  return a.compare(b);
}

}  // namespace platform::collation
