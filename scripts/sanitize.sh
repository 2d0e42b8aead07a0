#!/usr/bin/env bash
# Builds the project a second time with AddressSanitizer and UndefinedBehaviorSanitizer (leak
# detection on) in build-asan/, and runs every test there. Any sanitizer report fails the run:
# - AddressSanitizer and LeakSanitizer write their reports to files (so a report from a program a
#   test starts is not lost with its output); they are shown and counted at the end;
# - UndefinedBehaviorSanitizer stops the program at its first report (the combined runtime prints
#   it to the program's output), which fails its test.
# Leaks inside Qt or fontconfig may be suppressed in scripts/lsan.supp, never the program's own.
# JOBS overrides the number of parallel jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh test
jobs=${JOBS:-$(nproc)}
build=build-asan
logs=$root/$build/sanitizer-reports

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
sanitizers="-fsanitize=address,undefined"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"

# The build runs the folder tool, so the options hold from here on.
rm -rf "$logs"
mkdir -p "$logs"
# intercept_tls_get_addr=0: GCC's sanitizer runtime (up to 13) reads through some dynamic TLS
# blocks it takes for an old glibc header in its __tls_get_addr interception, and LeakSanitizer then
# dies with signal 11 at exit on some kernels. Leak detection stays on; only that interception goes.
export ASAN_OPTIONS="intercept_tls_get_addr=0:detect_leaks=1:halt_on_error=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1:log_path=$logs/asan"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

status=0
cmake --build "$build" -j"$jobs" || status=$?
if [ "$status" -eq 0 ]; then
  (cd "$build" && ctest --output-on-failure -j"$jobs") || status=$?
fi

reports=("$logs"/*)
if [ -e "${reports[0]}" ]; then
  for f in "${reports[@]}"; do
    echo "=== sanitizer report $f"
    cat "$f"
  done
  echo "${#reports[@]} sanitizer report(s): failing." >&2
  status=1
fi
exit "$status"
