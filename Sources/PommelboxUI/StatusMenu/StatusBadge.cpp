/*
 * Builds the input method's pill with the Korean label first and "A" second; the first is active
 * only while Korean is the language.
 */
#include "PommelboxUI/StatusMenu/StatusBadge.h"

#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"

namespace pommelbox {

StatusBadge StatusBadge::ime(IMELanguage language, const std::optional<std::string>& koreanLayout) {
  return {SourceLabel::koreanLabel(koreanLayout), SourceLabel::imeLabel(IMELanguage::english, std::nullopt),
          language == IMELanguage::korean};
}

}  // namespace pommelbox
