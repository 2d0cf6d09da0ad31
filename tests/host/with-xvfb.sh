#!/usr/bin/env bash
# Runs a command on an X server of its own. Xvfb picks a free display number itself (-displayfd), so
# tests started in parallel never share or fight over a display.
set -uo pipefail
fifo=$(mktemp -u "${TMPDIR:-/tmp}/ostrel-xvfb.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
server=$!
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
export DISPLAY=":$display"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
