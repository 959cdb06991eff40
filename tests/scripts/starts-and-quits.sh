#!/usr/bin/env bash
# The application starts headless, keeps running, and ends cleanly on SIGTERM.
set -u
app=$1
export QT_QPA_PLATFORM=offscreen
# A real start (not a test run), with its files in a throwaway home.
unset LEXORA_UNDER_TEST
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config
"$app" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "lexora exited early with status $?"
    exit 1
fi
kill -TERM "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "lexora did not quit on SIGTERM"
    exit 1
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "lexora exited with status $status"; exit 1; }
echo "lexora started and quit cleanly"
