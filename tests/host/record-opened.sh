#!/bin/sh
# Stands in for the programs that open web addresses and documents (a browser, a PDF reader), so that
# no test starts one: appends its arguments as one line to the file named by OSTREL_OPENED_LOG, if any.
# The tests' Wine prefixes open http and https addresses and PDF files with it (with-wine.sh); on Linux
# the editor tests put it first on PATH as xdg-open.
if [ -n "${OSTREL_OPENED_LOG:-}" ]; then
    printf '%s\n' "$*" >>"$OSTREL_OPENED_LOG"
fi
exit 0
