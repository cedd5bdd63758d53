#!/usr/bin/env bash
# A Result that is dropped does not compile, nor what a queue's sync
# answers (whether its job ran): ResultMustBeUsed.cpp compiles as it stands
# (so its includes and flags are sound), and each of its planted discards
# fails with the compiler's complaint of a dropped [[nodiscard]] value, not
# with any other error.
#
#   ResultMustBeUsedTests.sh <source> <compiler> <flags and include paths...>
set -uo pipefail
source=$1
shift
compile=("$@" -fsyntax-only -Werror "$source")

passed=0
failed=0
if out=$("${compile[@]}" 2>&1); then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: the source that uses every Result does not compile:"
  echo "$out"
fi

cases=("a Result<> of a function" "a Result<std::string>" "a Result of a virtual member" "a Result of a std::function"
  "a Result of files::removeItem" "what a queue's sync answers" "what a link's sync answers")
for i in "${!cases[@]}"; do
  what=${cases[$i]}
  if out=$("${compile[@]}" -DDISCARD=$((i + 1)) 2>&1); then
    failed=$((failed + 1))
    echo "FAILED: dropping $what compiles"
  elif ! grep -q "nodiscard" <<<"$out"; then
    failed=$((failed + 1))
    echo "FAILED: dropping $what fails for another reason:"
    echo "$out"
  else
    passed=$((passed + 1))
  fi
done

echo "$passed passed, $failed failed"
((failed == 0))
