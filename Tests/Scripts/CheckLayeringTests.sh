#!/usr/bin/env bash
# scripts/check-layering passes on this tree and fails on a tree where
# product code includes a control face or anything of the tests' tree, or
# names a test hook, or where code outside the JSON module includes the
# JSON library.
set -uo pipefail
check="$1/scripts/check-layering"
tree="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
n=0
expect() {  # expect <wanted exit status> <what> <tree>
  local wanted=$1 what=$2 dir=$3 got=0
  "$check" "$dir" >"$work/out" 2>&1 || got=$?
  if [[ $got == "$wanted" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what: exit $got, wanted $wanted"
    cat "$work/out"
  fi
}

# A small tree with a control face of the platform and one of a product
# class, clean product code, and the tests' support folder.
fake() {
  local dir="$work/$1"
  mkdir -p "$dir/Sources/Platform/Events" "$dir/Sources/PommelboxCore" "$dir/Sources/PommelboxUI/Notes" \
    "$dir/Tests/Support" "$dir/Tests/PommelboxUI/Notes"
  printf '#pragma once\n' >"$dir/Sources/Platform/Events/EventSystem.h"
  printf '#pragma once\n#include "Platform/Events/EventSystem.h"\n' >"$dir/Sources/Platform/Events/EventSystemControl.h"
  printf '#include "Platform/Events/EventSystem.h"\n' >"$dir/Sources/PommelboxCore/Tap.cpp"
  printf '// no hooks here\nint x;\n' >"$dir/Sources/PommelboxUI/Notes/Watcher.h"
  printf '#include "PommelboxUI/Notes/Watcher.h"\n' >"$dir/Sources/PommelboxUI/Notes/Watcher.cpp"
  printf '#pragma once\n#include "PommelboxUI/Notes/Watcher.h"\n' >"$dir/Sources/PommelboxUI/Notes/WatcherControl.h"
  printf '#pragma once\n' >"$dir/Tests/Support/TempDir.h"
  printf '#pragma once\n' >"$dir/Tests/PommelboxUI/Notes/WatcherFixture.h"
  echo "$dir"
}

expect 0 "this tree" "$tree"
expect 0 "a clean tree" "$(fake clean)"

dir=$(fake include)
printf '#include "Platform/Events/EventSystemControl.h"\n' >>"$dir/Sources/PommelboxUI/Notes/Watcher.h"
expect 1 "a planted include of a control face" "$dir"

dir=$(fake spaced)
printf '#  include <Platform/Events/EventSystemControl.h>\n' >>"$dir/Sources/PommelboxCore/Tap.cpp"
expect 1 "a spaced, angled include of a control face" "$dir"

dir=$(fake hook)
printf 'void setPausedForTesting(bool);\n' >>"$dir/Sources/PommelboxUI/Notes/Watcher.h"
expect 1 "a planted test hook" "$dir"

dir=$(fake product-control)
printf '#include "PommelboxUI/Notes/WatcherControl.h"\n' >>"$dir/Sources/PommelboxCore/Tap.cpp"
expect 1 "a planted include of a product class's control face" "$dir"

# Names and paths that only the tests' tree has.
for planted in '#include "Support/TempDir.h"' '#include <Support/TempDir.h>' \
    '#include "../../../Tests/Support/TempDir.h"' '#include "PommelboxUI/Notes/WatcherFixture.h"'; do
  dir=$(fake "tests-$((++n))")
  printf '%s\n' "$planted" >>"$dir/Sources/PommelboxUI/Notes/Watcher.cpp"
  expect 1 "a planted include of the tests' tree: $planted" "$dir"
done

# The Finder extension includes the platform layer and its own headers only.
for planted in '#include "PommelboxCore/Pro/FinderMenuFile.h"' '#include <PommelboxUI/L10n/L10n.h>' \
    '#include "../PommelboxCore/Pro/FinderMenuFile.h"' '  #  include "PommelboxUI/App/AppDelegate.h"'; do
  dir=$(fake "finder-$((++n))")
  mkdir -p "$dir/Sources/PommelboxFinder"
  printf '%s\n' "$planted" >"$dir/Sources/PommelboxFinder/Extension.cpp"
  expect 1 "a planted include of the app's code in the Finder extension: $planted" "$dir"
done
dir=$(fake finder-clean)
mkdir -p "$dir/Sources/PommelboxFinder"
printf '#include "Platform/Events/EventSystem.h"\n#include "PommelboxFinder/Extension.h"\n// PommelboxCore/ is not included\n' \
  >"$dir/Sources/PommelboxFinder/Extension.cpp"
expect 0 "the Finder extension including the platform layer and itself" "$dir"

# The same includes in the platform layer, the tests, the class's own source
# and another control face are allowed.
dir=$(fake allowed)
mkdir -p "$dir/Tests/PommelboxCore"
printf '#include "Platform/Events/EventSystemControl.h"\n#include "Support/TempDir.h"\n' \
  >"$dir/Tests/PommelboxCore/TapTests.cpp"
printf '#include "Platform/Events/EventSystemControl.h"\n' >"$dir/Sources/Platform/Events/EventSystem.cpp"
printf '#include "PommelboxUI/Notes/WatcherControl.h"\n' >>"$dir/Sources/PommelboxUI/Notes/Watcher.cpp"
printf '#include "Platform/Events/EventSystemControl.h"\n' >>"$dir/Sources/PommelboxUI/Notes/WatcherControl.h"
expect 0 "control faces and support used by tests, the stand-in, the class and a face" "$dir"

dir=$(fake json)
mkdir -p "$dir/Sources/Platform/Foundation"
printf '#include <nlohmann/json_fwd.hpp>\n' >"$dir/Sources/Platform/Foundation/Json.h"
printf '#include <nlohmann/json.hpp>\n' >"$dir/Sources/Platform/Foundation/JsonValue.h"
expect 0 "the JSON module includes the library" "$dir"
printf '#include <nlohmann/json.hpp>\n' >>"$dir/Sources/PommelboxCore/Tap.cpp"
expect 1 "a reader that includes the JSON library itself" "$dir"

echo "$passed passed, $failed failed"
((failed == 0))
