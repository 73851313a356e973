#!/bin/sh
# The emulator of the cross build: runs a Windows program under Wine
#   wine-run.sh WINEPREFIX WINE PROGRAM [ARGUMENT...]
# in the build's own Wine folder (made on first use), Wine's messages off.
# Wine starts its services with the first program of a server; they would
# keep that program's output open (and ctest waiting on it) until the server
# ends. So they are started here first, apart, under a server that stays
# for a while after the last program.
set -e
export WINEDEBUG=-all WINEPREFIX="$1"
wine=$2
shift 2
# One program at a time sets up; what it starts does not hold the lock.
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 </dev/null 9>&-
    wineserver -w 9>&-
  fi
  if wineserver -p30 >/dev/null 2>&1 </dev/null 9>&-; then
    "$wine" cmd /c exit >/dev/null 2>&1 </dev/null 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
