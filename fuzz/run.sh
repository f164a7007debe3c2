#!/usr/bin/env bash
# Builds the fuzz targets in an already configured fuzz build folder and runs each one for a
# bounded time from its committed seed corpus. Exits non-zero when any target finds something.
#   fuzz/run.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# name, seconds, largest input in bytes
targets=(
    "kelp_parser_fuzzer 15 4096"
    "kelp_tree_roundtrip_fuzzer 15 4096"
)

names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
cmake --build "$build" -j4 --target "${names[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for t in "${targets[@]}"; do
    read -r name seconds maxlen <<<"$t"
    # New inputs go to a scratch folder; the committed corpus is only read.
    mkdir -p "$work/$name" "$build/fuzz-artifacts/$name"
    echo "== $name (${seconds}s)"
    if ! "$build/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len="$maxlen" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name/" \
        "$work/$name" "$here/corpus/$name" 2>"$work/$name.log"; then
        tail -n 60 "$work/$name.log"
        failed+=("$name")
    else
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$name.log" || true
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz findings in: ${failed[*]} (inputs under $build/fuzz-artifacts/)" >&2
    exit 1
fi
