#!/bin/sh
# Runs a test program as an ordinary user, for tests that need permissions to be enforced.
#
#   tests/run-unprivileged.sh [--with FILE]... <program> [arguments...]
#
# As an ordinary user it simply runs the program. As root it runs a copy of the program as the
# user named by BRISKO_TEST_USER (default "brisko-test"), which must exist: scripts/test.sh
# creates it; each FILE given with --with (a program that the tests run) is copied beside it. It
# never falls back to running the program as root.
set -eu
companions=""
while [ "${1:-}" = --with ]; do
  companions="$companions $2"
  shift 2
done
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then
  exec "$program" "$@"
fi
user=${BRISKO_TEST_USER:-brisko-test}
if ! id -u "$user" >/dev/null 2>&1; then
  echo "run-unprivileged.sh: user '$user' does not exist; create it (scripts/test.sh does) or set BRISKO_TEST_USER" >&2
  exit 1
fi
# The program may live where the user cannot reach it (a clone under /root): run a copy.
scratch=$(mktemp -d /tmp/brisko-unprivileged-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# shellcheck disable=SC2086
cp "$program" $companions "$scratch/"
chmod 755 "$scratch" "$scratch/$(basename "$program")"
cd "$scratch"
setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --inh-caps=-all \
  env HOME="$scratch" TMPDIR=/tmp "$scratch/$(basename "$program")" "$@"
