#!/bin/bash
# Exec to first full paint of Korvalint38 against a bare Qt Widgets window,
# started alternately under the same display, each with a seeded settings
# file in a fresh home. Prints the median of each and their ratio.
#
#   bench/startup_compare.sh <build dir> [runs]    (default 15 runs each)
#
# Uses Xvfb when it is installed, else (or with FIRSTPAINT_OFFSCREEN=1) Qt's
# offscreen platform.
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
runs=${2:-15}
bin=$build/bin
probe=$bin/libfirstpaint_probe.so
for f in "$bin/Korvalint38" "$bin/hello_window" "$probe"; do
    [ -e "$f" ] || { echo "missing $f (build Korvalint38 hello_window firstpaint_probe)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${FIRSTPAINT_OFFSCREEN:-}" ] && command -v Xvfb >/dev/null; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
    echo "display: Xvfb $display"
else
    export QT_QPA_PLATFORM=offscreen
    echo "display: offscreen"
fi
export KORVALINT_NO_SIM=1

# Milliseconds from exec to the first flush of a window.
first_paint() {
    local home=$work/home.$RANDOM
    mkdir -p "$home/config/korvalint38"
    printf '[menu]\nlanguage=English\n' >"$home/config/korvalint38/kv1_38.ini"
    local start=${EPOCHREALTIME/./}
    # The font cache is shared, as on a used machine (the warm-up fills it).
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
        XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$work/cache FIRSTPAINT_OUT=$work/out LD_PRELOAD=$probe \
        timeout 20 "$@" >/dev/null 2>&1 || true
    local painted
    painted=$(cut -d' ' -f1 "$work/out" 2>/dev/null || echo)
    rm -f "$work/out"
    rm -rf "$home"
    [ -n "$painted" ] || { echo "no paint from $*" >&2; exit 1; }
    echo $(((painted - start) / 1000))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

first_paint "$bin/hello_window" >/dev/null # warm the file cache
first_paint "$bin/Korvalint38" >/dev/null
hello=() program=()
for ((i = 0; i < runs; i++)); do
    hello+=("$(first_paint "$bin/hello_window")")
    program+=("$(first_paint "$bin/Korvalint38")")
done
h=$(printf '%s\n' "${hello[@]}" | median)
p=$(printf '%s\n' "${program[@]}" | median)
echo "hello window: ${hello[*]} ms (median $h)"
echo "Korvalint38:  ${program[*]} ms (median $p)"
awk -v p="$p" -v h="$h" 'BEGIN {printf "ratio: %.2f\n", p / h}'
