#!/bin/sh
# Runs check_accessibility.py in a display of its own (Xvfb) and a private
# session bus, where the accessibility bus starts on demand. Exit 77 (a
# skip) when the machine lacks one of the tools (tools/deps.sh test
# installs them).
# Usage: run_accessibility_test.sh PROGRAM LANG_FILE [GAME_SERVER_PROGRAM]
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher xwininfo xprop; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || { echo "missing $tool"; exit 77; }
done
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "missing python3-pyatspi"; exit 77; }
here=$(dirname "$0")
unset DBUS_SESSION_BUS_ADDRESS
exec xvfb-run -a dbus-run-session -- /usr/bin/python3 "$here/check_accessibility.py" "$@"
