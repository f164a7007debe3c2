#!/usr/bin/env bash
# Installs what is missing, builds, then runs the program or every test.
#   tools/galvizer.sh run [picture folder | project.gproj]
#   tools/galvizer.sh test
#   tools/galvizer.sh test --sanitize   (every test under AddressSanitizer and UndefinedBehaviorSanitizer)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${GALVIZER_BUILD_DIR:-$here/build}
fuzzbuild=${GALVIZER_FUZZ_BUILD_DIR:-$here/build-fuzz}
sanitizebuild=${GALVIZER_SANITIZE_BUILD_DIR:-$here/build-sanitize}
jobs=$(nproc)

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libfreeimage-dev libboost-dev
          libfontconfig-dev libfreetype-dev libxcb1-dev libgtest-dev libgmock-dev fonts-dejavu-core clang libclang-rt-dev
          libimage-exiftool-perl xvfb xauth clang-format)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_program() {
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$jobs"
}

check_format() {
    # Every tracked C++ file must be as .clang-format writes it.
    local files
    if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        files=$(git -C "$here" ls-files '*.cpp' '*.h')
    else
        files=$(cd "$here" && find . -path ./build -prune -o -path ./build-fuzz -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
    fi
    (cd "$here" && echo "$files" | xargs clang-format --dry-run --Werror) || {
        echo "Some C++ files are not formatted: run clang-format -i on them." >&2
        return 1
    }
}

run_sanitized_tests() {
    # Any undefined behaviour, memory error or leak fails the test it happens in.
    cmake -S "$here" -B "$sanitizebuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DGALVIZER_SANITIZE=ON -DGALVIZER_BENCH=OFF >/dev/null
    cmake --build "$sanitizebuild" -j "$jobs"
    mkdir -p "$sanitizebuild/test-runtime" && chmod 700 "$sanitizebuild/test-runtime"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$sanitizebuild" --output-on-failure -j "$jobs"
}

run_fuzzers() {
    # Each fuzz target runs for a bounded time from its committed seed corpus.
    [ -x "$here/fuzz/run.sh" ] || return 0
    CC=clang CXX=clang++ cmake -S "$here" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DGALVIZER_FUZZ=ON -DGALVIZER_TESTS=OFF -DGALVIZER_BENCH=OFF >/dev/null
    "$here/fuzz/run.sh" "$fuzzbuild"
}

cmd=${1:-test}
shift || true
install_missing
case "$cmd" in
    run)
        build_program
        exec "$build/bin/galvizer" "$@" ;;
    test)
        if [ "${1:-}" = --sanitize ]; then
            run_sanitized_tests
            exit
        fi
        build_program
        check_format
        mkdir -p "$build/test-runtime" && chmod 700 "$build/test-runtime"
        run_fuzzers
        ctest --test-dir "$build" --output-on-failure -j "$jobs" ;;
    *)
        echo "usage: $0 run [folder|project.gproj] | test [--sanitize]" >&2; exit 2 ;;
esac
