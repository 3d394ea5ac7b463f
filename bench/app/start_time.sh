#!/usr/bin/env bash
# The time from launching kovran to its main window shown, offscreen, on a laid-out
# installation whose settings pass the directory check: once with empty tables and once
# with the seed data (when the data tool can lay them out).
#
#   bench/app/start_time.sh [BUILD_DIR] [RUNS]
#
# KOVRAN_BENCH_QPA=xcb measures on the display in DISPLAY instead of offscreen.
# Prints, per case, the wall time of whole runs (launch, start sequence, window shown,
# Exit) and the program's own figure from its first line of main() to the window shown.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$top/build"}
runs=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

install_case() {  # $1 directory, $2 "empty" or "seed"
    cmake --install "$build" --prefix "$1" >/dev/null
    local tool="$1/kovran-data"
    if [ -x "$tool" ]; then
        rm -rf "$1/CLASS" && mkdir -p "$1/CLASS"
        if [ "$2" = empty ]; then
            # An empty seed directory: every table made, none filled (the tool reports the
            # missing seed files, which is what this case wants).
            mkdir -p "$work/no-seed"
            "$tool" init "$1/CLASS" --seed "$work/no-seed" >/dev/null 2>&1 || true
        else
            "$tool" init "$1/CLASS" >/dev/null
        fi
    else
        touch "$1/CLASS/shipfile.dbf"  # no data tool yet: the directory check's one table
    fi
    # The settings of an installation that has been set up; readable text, so written here.
    cat >"$1/KOVRAN7.mem" <<MEM
spr_soft C "$1"
spr_klas C "$1/CLASS"
spr_pict C "$1/PICT"
spr_back C "$1/BACK"
spr_comp C "Benchmark Shipping"
spr_cur C "USD"
spr_p_brinmoor N 3
spr_p_adm N 3
MEM
    printf '%s' "$1/USERS/{USER}" >"$1/homedir.txt"
}

measure() {  # $1 installation, $2 label
    local walls=() inner=()
    for _ in $(seq "$runs"); do
        local t0 t1 line
        t0=$(date +%s%N)
        line=$(cd "$work" && QT_QPA_PLATFORM=${KOVRAN_BENCH_QPA:-offscreen} KOVRAN_QUIT_WHEN_SHOWN=1 "$1/kovran" bench 2>/dev/null | head -1)
        t1=$(date +%s%N)
        walls+=($(( (t1 - t0) / 1000000 )))
        inner+=("$(echo "$line" | sed -n 's/.*after \([0-9]*\) ms.*/\1/p')")
    done
    python3 - "$2" "${walls[*]}" "${inner[*]}" <<'PY'
import statistics, sys
label, walls, inner = sys.argv[1], [int(x) for x in sys.argv[2].split()], [int(x) for x in sys.argv[3].split() if x]
def show(name, xs):
    if xs:
        print(f"  {name:<28} min {min(xs):5d} ms   median {statistics.median(xs):7.1f} ms   max {max(xs):5d} ms   ({len(xs)} runs)")
print(label)
show("launch to exit (wall)", walls)
show("main() to window shown", inner)
PY
}

cmake --build "$build" -j 4 --target kovran >/dev/null
for case in empty seed; do
    install_case "$work/$case" "$case"
    measure "$work/$case" "start with $case data directory ($(du -sk "$work/$case/CLASS" | cut -f1) KB of tables)"
done
