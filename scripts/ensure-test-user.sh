#!/bin/sh
# Creates the ordinary user that tests/run-unprivileged.sh runs permission tests as (root only).
set -eu
user=${BRISKO_TEST_USER:-brisko-test}
id -u "$user" >/dev/null 2>&1 && exit 0
useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
echo "ensure-test-user.sh: created user $user"
