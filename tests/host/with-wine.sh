#!/usr/bin/env bash
# Runs a Windows test program under Wine: PROGRAM [ARGS...], with WINEPREFIX set by the caller.
# A PE32+ program goes to the 64-bit loader, a PE32 one to the 32-bit loader. The prefix is made on
# first use, once, even when tests start in parallel; without a program, only that is done.
set -uo pipefail
: "${WINEPREFIX:?with-wine: set WINEPREFIX}"
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        /usr/lib/wine/wine64 wineboot -u >/dev/null 2>&1
        # Wine reports Windows 7 unless told otherwise; hosts run on Windows 10 and later.
        /usr/lib/wine/wine64 winecfg -v win10 >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
    fi
    # The tests' X servers have no window manager; Wine would wait for one (2 s) whenever a window hides.
    if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg"; then
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    fi
    # The shell opens web addresses and PDF files with a recorder, never with a real browser or reader;
    # the association's command gets the address or path exactly as ShellExecute got it. A prefix made
    # before this gets it at its next use.
    recorder="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/record-opened.sh"
    if [ "$(cat "$WINEPREFIX/opened-with" 2>/dev/null)" != "$recorder" ]; then
        reg_string() {
            local text=${1//\\/\\\\}
            printf '"%s"' "${text//\"/\\\"}"
        }
        associations=$(mktemp "${TMPDIR:-/tmp}/ostrel-opened.XXXXXX")
        {
            echo REGEDIT4
            for class in http https pdffile; do
                printf '\n[HKEY_CLASSES_ROOT\\%s\\shell\\open\\command]\n' "$class"
                printf '@=%s\n' "$(reg_string "Z:${recorder//\//\\} \"%1\"")"
            done
            # What else reaches winebrowser (mailto:, ftp:, HTML files) goes to the recorder too.
            printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]\n'
            printf '"Browsers"=%s\n"Mailers"=%s\n' "$(reg_string "$recorder")" "$(reg_string "$recorder")"
        } >"$associations"
        if /usr/lib/wine/wine64 reg import "Z:${associations//\//\\}" >/dev/null 2>&1; then
            echo "$recorder" >"$WINEPREFIX/opened-with"
        fi
        rm -f "$associations"
    fi
) 9>"$WINEPREFIX.lock"
[ $# -eq 0 ] && exit 0

program=$1
shift
case "$(file -b "$program")" in
    PE32+*) loader=/usr/lib/wine/wine64 ;;
    PE32*) loader=/usr/bin/wine ;;
    *) echo "with-wine: $program is no Windows program" >&2; exit 2 ;;
esac
# Windows programs end their lines with CR LF; test discovery and the logs want plain LF.
# Now and then, with many programs starting at once, Wine ends one before it runs (status 1, not a
# byte of output); such a start is repeated. A test program always prints before it fails.
output=$(mktemp "${TMPDIR:-/tmp}/ostrel-wine.XXXXXX")
for attempt in 1 2 3; do
    "$loader" "$program" "$@" >"$output"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ]; then break; fi
    echo "with-wine: Wine ended $program without any output (status $status), attempt $attempt" >&2
done
tr -d '\r' <"$output"
rm -f "$output"
exit $status
