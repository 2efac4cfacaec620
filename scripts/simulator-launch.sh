# Shared by the launchers that start simulators beside Verdalo Pro
# (scripts/simulated-rig, scripts/usb-trial); sourced, not run. A launcher
# sets LAUNCHER to its name, calls refuse_outside_namespace, starts its
# simulators with start_simulator and ends with run_program. Every file it
# makes goes in "$work", a folder of its own removed when it ends; every
# simulator is stopped when the program ends: on closing its window, on
# Ctrl+C, on a crash of the program or when the launcher is told to stop.

# The program and the simulators talk to the network as soon as they start:
# refuse anywhere but in the private namespace, whose only interfaces are
# lo, veth0 and veth1.
refuse_outside_namespace() {
    IP=$(command -v ip || echo /usr/sbin/ip)
    interfaces=$("$IP" -o link show | awk -F': ' '{print $2}' | sed 's/@.*//' | sort | tr '\n' ' ')
    if [ "$interfaces" != "lo veth0 veth1 " ]; then
        echo "$LAUNCHER: not inside tests/support/netns-run (interfaces: $interfaces); refusing" >&2
        exit 3
    fi
}

work=$(mktemp -d)
simulators=""
followers=""
program=""

stop_all() {
    trap - EXIT INT TERM HUP
    # shellcheck disable=SC2086
    for pid in $program $simulators $followers; do
        kill "$pid" 2>/dev/null || true
    done
    # shellcheck disable=SC2086
    for pid in $program $simulators $followers; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap 'stop_all' EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM
trap 'stop_all; exit 129' HUP

# Even a killed launcher takes its simulators along.
deathsig=""
if command -v setpriv >/dev/null 2>&1 && setpriv --pdeathsig TERM true 2>/dev/null; then
    deathsig="setpriv --pdeathsig TERM"
fi

# Starts one simulator with its output in "$work/NAME.out", waits until it
# has printed its first line (each does so once it listens, so the
# program's first look finds it), and follows that output here. A launcher
# that starts several simulators sets NAME_LINES=yes: each line followed
# then begins with the simulator's name ("enttec-sim: ready").
start_simulator() {
    name=$1
    shift
    out="$work/$name.out"
    : >"$out"
    # shellcheck disable=SC2086
    $deathsig "$@" >"$out" &
    pid=$!
    simulators="$simulators $pid"
    tries=0
    while [ ! -s "$out" ]; do
        if ! kill -0 "$pid" 2>/dev/null || [ "$tries" -ge 100 ]; then
            echo "$LAUNCHER: $name did not start" >&2
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    if [ "${NAME_LINES:-}" = yes ]; then
        tail -n +1 -f --pid="$pid" "$out" | sed -u "s|^|$name: |" &
    else
        tail -n +1 -f --pid="$pid" "$out" &
    fi
    followers="$followers $!"
}

# Runs the program until it ends, then stops everything and ends with the
# program's exit status.
run_program() {
    "$@" &
    program=$!
    status=0
    wait "$program" || status=$?
    program=""
    stop_all
    exit "$status"
}
