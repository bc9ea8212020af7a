#!/bin/bash
# Builds the configurations and runs the tests.
#   ./test.sh                  every configuration: x86-64 (Release, with the
#                              benchmarks), x86 (32-bit), and with clang
#                              ASan+UBSan, TSan (the concurrency tests, on two
#                              cores) and the fuzz targets (libFuzzer); each
#                              stage's time is printed at the end
#   ./test.sh quick [FILTER]   the format check and x86-64 only, without the
#                              package step; FILTER is a ctest label (x11,
#                              tools, golden, ...) or a test-name regex
# Any compiler warning or clang-format difference fails the run. ccache is
# used where it is installed.
set -euo pipefail
cd "$(dirname "$0")"
mode=full
filter=""
if [ "${1:-}" = quick ]; then
  mode=quick
  filter="${2:-}"
elif [ $# -gt 0 ]; then
  echo "usage: $0 [quick [FILTER]]" >&2
  exit 2
fi
if [ "$mode" = full ] && [ "${SKIP_DEPS:-0}" != "1" ]; then ./scripts/install-deps.sh; fi
JOBS="$(nproc)"
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The sanitizer and fuzz builds keep line tables only (-g1): their reports
# name functions, files and lines all the same, and it compiles and links
# quicker than full debug data.
LINE_TABLES=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

mmss() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
stage_names=()
stage_starts=()
stage() {  # a heading with the time since the start
  stage_names+=("$1")
  stage_starts+=("$SECONDS")
  printf '== %s (at %s)\n' "$1" "$(mmss "$SECONDS")"
}
stage_times() {  # each stage's time, also when one fails
  local i end
  [ "${#stage_names[@]}" -gt 0 ] || return 0
  echo "== stage times"
  for i in "${!stage_names[@]}"; do
    end=$SECONDS
    [ $((i + 1)) -lt "${#stage_names[@]}" ] && end=${stage_starts[$((i + 1))]}
    printf '   %-28s %s\n' "${stage_names[$i]}" "$(mmss $((end - stage_starts[i])))"
  done
  printf '   %-28s %s\n' total "$(mmss "$SECONDS")"
}
trap stage_times EXIT
configure() {  # configure <dir> <cmake args...>
  local dir="$1"; shift
  cmake -S . -B "build/$dir" -G Ninja -DTARNVALE_WERROR=ON "${LAUNCHER[@]}" "$@" >/dev/null
}
build() {  # build <dir> <cmake args...>
  configure "$@"
  cmake --build "build/$1" -j "$JOBS"
}
first_two_cpus() {  # the first two CPUs this process may run on, as "a,b"
  local list part c cpus=()
  list="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
  IFS=, read -ra parts <<<"$list"
  for part in "${parts[@]}"; do
    for c in $(seq "${part%-*}" "${part#*-}"); do
      cpus+=("$c")
      [ "${#cpus[@]}" = 2 ] && break 2
    done
  done
  (IFS=,; echo "${cpus[*]}")
}
with_display() {  # runs a command under a private Xvfb server (tests labelled x11)
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  else
    echo "xvfb-run not found: the x11 tests will skip"
    "$@"
  fi
}

stage "format"
# The style file is written for Debian 12's clang-format; other versions
# format some constructs differently.
format_major="$(clang-format --version | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p')"
if [ "$format_major" != 14 ]; then
  echo "clang-format 14 is needed (found: $(clang-format --version))" >&2
  exit 1
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 -n 50 -P "$JOBS" clang-format --dry-run --Werror

stage "x86-64"
# Release (-O3): the optimiser's warnings are errors too.
build x64 -DCMAKE_BUILD_TYPE=Release
selection=()
if [ -n "$filter" ]; then
  if ctest --test-dir build/x64 --print-labels | sed 's/^ *//' | grep -qx -- "$filter"; then
    selection=(-L "^$filter\$")
  else
    selection=(-R "$filter")
  fi
fi
with_display ctest --test-dir build/x64 -j "$JOBS" --output-on-failure "${selection[@]}"
if [ "$mode" = quick ]; then
  printf '== quick run passed (at %s)\n' "$(mmss "$SECONDS")"
  exit 0
fi

stage "x86 (32-bit)"
# The factory bank is made by the native builder. Release, as the x86-64
# build, for the same optimiser warnings. Where the kernel cannot run 32-bit
# programs, the tests run through user-mode emulation (qemu-i386): ctest
# starts each test program through it, and the tests start the build's
# programs through it (tests/CMakeLists.txt).
probe="$(mktemp -d)"
# A compiler without 32-bit support stops the run here, not in the emulator.
printf 'int main(void){return 0;}' | gcc -m32 -x c -o "$probe/t" -
runs32=0
"$probe/t" 2>/dev/null && runs32=1
rm -rf "$probe"
emulator=""
if [ "$runs32" = 0 ]; then
  if ! emulator="$(command -v qemu-i386)"; then
    echo "this machine cannot run 32-bit programs and qemu-i386 (Debian package qemu-user) is missing" >&2
    exit 1
  fi
fi
NATIVE_BANKBUILD=-DTARNVALE_NATIVE_BANKBUILD="$PWD/build/x64/tools/bankbuild/tarnvale-bankbuild"
build x86 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTARNVALE_BENCH=OFF -DTARNVALE_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$NATIVE_BANKBUILD"

stage "x86 tests ($([ -n "$emulator" ] && echo qemu-i386 || echo native))"
# Tests labelled x64only check what only the x86-64 build makes.
with_display ctest --test-dir build/x86 -j "$JOBS" --output-on-failure -LE x64only

# The sanitizer builds use clang, which compiles them in about half the time
# GCC takes; their bank comes from the x86-64 build's bank builder.
CLANG=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

stage "ASan + UBSan"
# The libraries at -O1, the test programs at -O0 (TARNVALE_O1_LIBRARIES): the
# rendering tests run several times faster than with an -O0 engine.
build asan "${CLANG[@]}" -DCMAKE_BUILD_TYPE=Debug -DTARNVALE_SANITIZE=address,undefined -DTARNVALE_BENCH=OFF \
  -DTARNVALE_O1_LIBRARIES=ON "${LINE_TABLES[@]}" "$NATIVE_BANKBUILD"
ASAN_OPTIONS=detect_leaks=1 with_display ctest --test-dir build/asan -j "$JOBS" --output-on-failure -LE nosan

stage "TSan (concurrency tests)"
configure tsan "${CLANG[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVALE_SANITIZE=thread -DTARNVALE_BENCH=OFF \
  "${LINE_TABLES[@]}" "$NATIVE_BANKBUILD"
cmake --build build/tsan -j "$JOBS" --target tests_concurrency
# On two cores, as on the smallest CI machine: races between threads starting
# at once (a library still loading on one) show there.
taskset -c "$(first_two_cpus)" ctest --test-dir build/tsan -j 2 --output-on-failure -L concurrency

stage "fuzz targets"
# The engine is compiled here only with the fuzzers' instrumentation.
configure fuzz "${CLANG[@]}" -DTARNVALE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNVALE_BENCH=OFF \
  "${LINE_TABLES[@]}" "$NATIVE_BANKBUILD"
FUZZ_TARGETS=$(ctest --test-dir build/fuzz -N -L fuzz | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build build/fuzz -j "$JOBS" --target $FUZZ_TARGETS
ctest --test-dir build/fuzz -j "$JOBS" --output-on-failure -L fuzz
printf '== all tests passed (at %s)\n' "$(mmss "$SECONDS")"
