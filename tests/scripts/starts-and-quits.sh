#!/usr/bin/env bash
# The application starts headless and ends cleanly on a SIGTERM that comes during its start-up:
# as soon as it takes the signal, and once its launch line is in the log.
set -u
app=$1
export QT_QPA_PLATFORM=offscreen
# A real start (not a test run), with its files in a throwaway home.
unset LEXORA_UNDER_TEST
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# Waits up to 60 seconds (far beyond a start on a loaded machine) for the process to take SIGTERM.
# The kernel tells no one when a handler is installed, so its status is read again and again.
wait_for_handler() {
    for ((i = 0; i < 600; i++)); do
        takes_sigterm "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to 60 seconds for the line $2 in the log $1, as the log is written.
wait_for_line() {
    grep -q -m1 -- "$2" < <(exec timeout 60 tail -F -n +1 "$1" 2>/dev/null)
}

# Whether the process has a handler for SIGTERM (bit 15 of SigCgt).
takes_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}

run_until() {
    local moment=$1 condition=$2 home=$root/$3
    mkdir -p "$home/run" && chmod 700 "$home/run"
    HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config \
        XDG_RUNTIME_DIR=$home/run "$app" &
    pid=$!
    log=$home/state/Lexora/lexora.log
    if ! eval "$condition"; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid"
        echo "lexora never reached $moment (status $?)"
        exit 1
    fi
    kill -TERM "$pid"
    if ! timeout 30 tail --pid="$pid" -f /dev/null; then
        kill -KILL "$pid"
        echo "lexora did not quit on SIGTERM $moment"
        exit 1
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || { echo "lexora exited with status $status on SIGTERM $moment"; exit 1; }
    tail -n 1 "$log" | grep -q '\[INFO\] Выход$' || { echo "no goodbye in the log on SIGTERM $moment"; exit 1; }
}

run_until "as soon as it takes the signal" 'wait_for_handler $pid' early
run_until "at its launch line" 'wait_for_line "$log" "Запуск Lexora"' launched
echo "lexora started and quit cleanly"
