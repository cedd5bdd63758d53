/*
 * Reads the focused element, then its role and subrole, and hands both to TypingFieldRoles to
 * decide whether the field takes typed text.
 */
#include "PommelboxCore/Typo/LiveTypingFieldProbe.h"

#include "Platform/Accessibility/Accessibility.h"
#include "PommelboxCore/Focus/FocusedElementReader.h"
#include "PommelboxCore/Typo/TypingFieldRoles.h"

namespace pommelbox {

bool LiveTypingFieldProbe::isTextEditingFocused() {
  const auto element = reader_->focusedElement();
  if (!element) return false;
  const auto role = FocusedElementReader::text(*element, platform::ax::role);
  // Without a role there is nothing to judge the field by, so it counts as not typable.
  if (!role) return false;
  // A failed subrole only means there is none.
  return TypingFieldRoles::isTypable(role, FocusedElementReader::text(*element, platform::ax::subrole));
}

}  // namespace pommelbox
