#!/bin/sh
# What scripts/run chooses to run, read from its dry run: it builds in
# every case; without a display it stops after the build with one line and
# a failure; with a display it starts the program beside the simulated rig
# inside the private namespace, or with --lan directly on this computer's
# network. Nothing is built or started.
#
# Usage: tst_runscript.sh PATH/TO/scripts/run
set -u
run=$1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# check NAME DISPLAY WAYLAND_DISPLAY EXPECTED_STATUS EXPECTED_LAST_LINE EXPECTED_STDERR [ARGS...]
# An empty DISPLAY or WAYLAND_DISPLAY is unset.
check() {
    name=$1 display=$2 wayland=$3 status=$4 last=$5 message=$6
    shift 6
    out=$(mktemp) err=$(mktemp)
    env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} ${wayland:+WAYLAND_DISPLAY=$wayland} \
        VERDALO_RUN_DRY=1 sh "$run" "$@" >"$out" 2>"$err"
    got=$?
    [ "$got" -eq "$status" ] || fail "$name: exit status $got, expected $status"
    # The build comes first in every case, for the Release program and the
    # simulators but not the tests.
    [ "$(sed -n 1p "$out")" = "scripts/setup" ] || fail "$name: does not start with the setup: $(cat "$out")"
    grep -q -- "-DCMAKE_BUILD_TYPE=Release .*-DVERDALO_TESTS=OFF .*-DVERDALO_SIMULATORS=ON" "$out" ||
        fail "$name: not configured for the program and the simulators: $(cat "$out")"
    grep -qx "cmake --build build" "$out" || fail "$name: does not build: $(cat "$out")"
    [ "$(tail -n 1 "$out")" = "$last" ] || fail "$name: last command \"$(tail -n 1 "$out")\", expected \"$last\""
    [ "$(wc -l <"$err")" -eq "$( [ -n "$message" ] && echo 1 || echo 0)" ] ||
        fail "$name: stderr holds more than expected: $(cat "$err")"
    if [ -n "$message" ]; then
        grep -q -- "$message" "$err" || fail "$name: no \"$message\" in: $(cat "$err")"
    fi
    rm -f "$out" "$err"
}

build="cmake --build build"
simulated="tests/support/netns-run scripts/simulated-rig build/bin"

check "no display" "" "" 1 "$build" "needs a desktop session"
check "no display, --lan" "" "" 1 "$build" "needs a desktop session" --lan
check "X display" ":5" "" 0 "$simulated" ""
check "Wayland display" "" "wayland-0" 0 "$simulated" ""
check "X display, program arguments" ":5" "" 0 "$simulated -style fusion" "" -style fusion
check "--lan" ":5" "" 0 "build/bin/VerdaloPro" "" --lan
check "--lan, program arguments" ":5" "" 0 "build/bin/VerdaloPro -style fusion" "" --lan -style fusion

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all cases passed"
