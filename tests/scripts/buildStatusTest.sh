#!/usr/bin/env bash
# scripts/build must report a failed build: a copy of the script builds a small probe project in a
# temporary folder, once sound, once with a source that does not compile, once with a warning
# (warnings are errors), once with a CMake file that does not configure.
set -uo pipefail
source_dir="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$source_dir/scripts/build" "$work/scripts/build"

probe() { # $1: CMake file text, $2: main.cpp text; prints the exit status of scripts/build
  rm -rf "$work/build" "$work/main.cpp" "$work/CMakeLists.txt"
  printf '%s\n' "$1" >"$work/CMakeLists.txt"
  printf '%s\n' "$2" >"$work/main.cpp"
  "$work/scripts/build" >"$work/out.txt" 2>&1
  echo $?
}

cmake_ok='cmake_minimum_required(VERSION 3.25)
project(probe CXX)
option(TAMBRIL_WERROR "" OFF)
add_compile_options(-Wall)
if(TAMBRIL_WERROR)
  add_compile_options(-Werror)
endif()
add_executable(probe main.cpp)'

failures=0
check() { # $1: case, $2: expected "zero" or "nonzero", $3: status
  if { [ "$2" = zero ] && [ "$3" -ne 0 ]; } || { [ "$2" = nonzero ] && [ "$3" -eq 0 ]; }; then
    echo "FAIL: $1: scripts/build exited $3"
    sed 's/^/    /' "$work/out.txt"
    failures=$((failures + 1))
  else
    echo "ok: $1 (exit $3)"
  fi
}

check "sound source" zero "$(probe "$cmake_ok" 'int main() { return 0; }')"
check "source that does not compile" nonzero "$(probe "$cmake_ok" 'int main() { return undeclared_name; }')"
grep -q "undeclared_name" "$work/out.txt" || { echo "FAIL: the compiler's error is not shown"; failures=$((failures + 1)); }
check "source with a warning" nonzero "$(probe "$cmake_ok" 'int main() { int unused = 1; return 0; }')"
check "CMake file that does not configure" nonzero "$(probe 'this is not cmake(' 'int main() { return 0; }')"

[ "$failures" -eq 0 ]
