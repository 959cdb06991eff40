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

# Waits up to $2 seconds (far beyond a start on a loaded machine) for the command $1 to succeed.
wait_for() {
    local limit=$(($2 * 10))
    for ((i = 0; i < limit; i++)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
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
    if ! wait_for "$condition" 60; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid"
        echo "lexora never reached $moment (status $?)"
        exit 1
    fi
    kill -TERM "$pid"
    if ! wait_for "! kill -0 $pid 2>/dev/null" 30; then
        kill -KILL "$pid"
        echo "lexora did not quit on SIGTERM $moment"
        exit 1
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || { echo "lexora exited with status $status on SIGTERM $moment"; exit 1; }
    tail -n 1 "$log" | grep -q '\[INFO\] Выход$' || { echo "no goodbye in the log on SIGTERM $moment"; exit 1; }
}

run_until "as soon as it takes the signal" 'takes_sigterm $pid' early
run_until "at its launch line" 'grep -q "Запуск Lexora" "$log" 2>/dev/null' launched
echo "lexora started and quit cleanly"
