#!/bin/sh
# Runs atspi_test.py against the program `brisko` on a virtual X display with a session bus of its
# own, where the AT-SPI bus and registry start on demand, as on a desktop. CTest runs it as the test
# "atspi"; the packages come from the group "gui-tools" of scripts/install-deps.sh.
#
#   tests/atspi/run-atspi-test.sh <path of the brisko program>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run-atspi-test.sh: $tool is missing: run scripts/install-deps.sh gui-tools" >&2
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "run-atspi-test.sh: Python's pyatspi is missing: run scripts/install-deps.sh gui-tools" >&2
  exit 1
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- /usr/bin/python3 "$here/atspi_test.py" "$1"
