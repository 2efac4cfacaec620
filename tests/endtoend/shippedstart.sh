#!/bin/sh
# The program of a build, started as scripts/run starts it (through
# scripts/simulated-rig, beside the simulated rig, in the source tree) on
# the offscreen platform, as a first start. It passes when
#   - the program's pictures are linked in: the initializer of every
#     resource list under app/ is among its symbols (without them it starts
#     and lights all the same, only without its pictures);
#   - the main window came up: Qt painted it and flushed it to the screen;
#   - the program found every supply of the rig: it asked each one for its
#     outputs, which the device library does for every supply it lists;
#   - the lights were lit: raylink-sim's frame report (--frames) shows an
#     output that received frames with a channel above zero;
#   - the program is still running a few seconds later;
#   - and when the program ends, the launcher ends with it and no process
#     of the run is left: no simulator, no follower of their output.
# Otherwise it fails, saying which and showing the end of the run's output.
# scripts/check-shipped runs it on the shipped build.
#
# It must run inside tests/support/netns-run:
#
#   tests/support/netns-run tests/endtoend/shippedstart.sh BIN_FOLDER
#
# BIN_FOLDER holds VerdaloPro and raylink-sim.
set -u

if [ "$#" -ne 1 ]; then
    echo "usage: $0 BIN_FOLDER" >&2
    exit 2
fi
bin=$(cd "$1" && pwd) || exit 2
cd "$(dirname "$0")/../.."

StartTimeout=60   # seconds until the window, the supplies and the lights
RunningFor=3      # seconds the program must go on running after that
EndTimeout=30     # seconds for the program and the launcher to end

work=$(mktemp -d)
session=""

# Every process of the run: the launcher starts it in a session of its own.
run_processes() {
    [ -n "$session" ] || return 0
    for stat in /proc/[0-9]*/stat; do
        # The fields after the command name, which may hold spaces:
        # state, parent, process group, session.
        fields=$(sed 's/^.*) //' "$stat" 2>/dev/null) || continue
        # shellcheck disable=SC2086
        set -- $fields
        if [ "${4:-}" = "$session" ]; then
            pid=${stat#/proc/}
            echo "${pid%/stat}"
        fi
    done
}

program_pid() {
    for pid in $(run_processes); do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$bin/VerdaloPro" ]; then
            echo "$pid"
            return
        fi
    done
}

cleanup() {
    for pid in $(run_processes); do
        kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "shipped program: $*" >&2
    echo "--- the launcher's and simulator's output (end, without the datagrams)" >&2
    grep -v "^[a-z]* [0-9]* <- \|^listener <- " "$work/out" | tail -n 40 >&2
    echo "--- the program's errors (end)" >&2
    grep -v "^qt.widgets.painting" "$work/err" | tail -n 40 >&2
    exit 1
}

# Waits until the condition (a command) holds, for at most the given
# seconds; false if the launcher ended first or the time ran out.
await() {
    seconds=$1
    shift
    tries=$((seconds * 10))
    while ! "$@"; do
        kill -0 "$launcher" 2>/dev/null || return 1
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

window_shown() {
    grep -q '^qt.widgets.painting: Flushing .* of VerdaloPro(.*name="VerdaloProClass")' "$work/err"
}

# Sets unfound to the supplies the program has not asked for their outputs.
every_supply_found() {
    supplies=$(sed -n 's/^supply \([0-9]*\): .* serial .*/\1/p' "$work/out")
    unfound="(the simulator listed none)"
    [ -n "$supplies" ] || return 1
    unfound=""
    for n in $supplies; do
        grep -q "^supply $n <- .* type 0x000a " "$work/out" || unfound="$unfound $n"
    done
    [ -z "$unfound" ]
}

lights_lit() {
    grep -Eq '^supply [0-9]+ (output [0-9]+|every output): [0-9]+ frames?, first channels .*[1-9a-f]' "$work/out"
}

for list in $(find app -name '*.qrc'); do
    name=$(basename "$list" .qrc)
    nm -C "$bin/VerdaloPro" | grep -q " qInitResources_${name}()" ||
        { echo "shipped program: the resources of $list are not linked in" >&2; exit 1; }
done

# A first start: settings, data folder and keys of a home of its own.
mkdir "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.widgets.painting=true"
export RAYLINK_SIM_OPTIONS="--verbose --frames"

: >"$work/out"
: >"$work/err"
setsid scripts/simulated-rig "$bin" >>"$work/out" 2>>"$work/err" &
launcher=$!
# setsid runs the launcher itself as the new session's leader.
session=$launcher

await "$StartTimeout" window_shown || fail "the main window did not come up"
await "$StartTimeout" every_supply_found || fail "the program did not find every supply of the rig; not found:$unfound"
await "$StartTimeout" lights_lit || fail "no output of the rig was lit"
echo "shipped program: window up, $(echo "$supplies" | wc -l) supplies found, lights lit:"
grep -E '^supply [0-9]+ (output [0-9]+|every output): ' "$work/out" | tail -n 2

sleep "$RunningFor"
program=$(program_pid)
[ -n "$program" ] || fail "the program ended by itself"

# The program ends (as on closing its window): the launcher must stop
# every simulator and end with the program's status.
kill -TERM "$program"
tries=$((EndTimeout * 10))
while kill -0 "$launcher" 2>/dev/null && [ "$tries" -gt 0 ]; do
    tries=$((tries - 1))
    sleep 0.1
done
kill -0 "$launcher" 2>/dev/null && fail "the launcher did not end with the program"
wait "$launcher"
status=$?
[ "$status" -eq 143 ] || fail "the launcher ended with $status, not with the program's 143"
tries=50
while [ -n "$(run_processes)" ] && [ "$tries" -gt 0 ]; do
    tries=$((tries - 1))
    sleep 0.1
done
left=$(run_processes)
[ -z "$left" ] || fail "left running after the program ended: $(for pid in $left; do readlink "/proc/$pid/exe"; done | tr '\n' ' ')"
echo "shipped program: ended, every simulator stopped"
