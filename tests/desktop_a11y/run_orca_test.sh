#!/bin/sh
# Runs check_orca.py in a display of its own (Xvfb) and a private session
# bus, where it starts speech-dispatcher, metacity and Orca. Exit 77 (a
# skip) when the machine lacks one of the tools (tools/deps.sh test
# installs them).
# Usage: run_orca_test.sh PROGRAM LANG_FILE [GAME_SERVER]
skip() { echo "skipped: $1 (tools/deps.sh test installs it)"; exit 77; }
for tool in xvfb-run dbus-run-session orca metacity speech-dispatcher gsettings /usr/libexec/at-spi-bus-launcher \
    /usr/lib/speech-dispatcher-modules/sd_generic /usr/libexec/dconf-service; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || skip "missing $tool"
done
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || skip "missing python3-pyatspi"
gsettings list-schemas 2>/dev/null | grep -qx org.gnome.desktop.a11y.applications ||
  skip "missing the schema org.gnome.desktop.a11y.applications (gsettings-desktop-schemas)"
here=$(dirname "$0")
unset DBUS_SESSION_BUS_ADDRESS
exec xvfb-run -a dbus-run-session -- /usr/bin/python3 "$here/check_orca.py" "$@"
