#!/usr/bin/env bash
# Verifies the shipped systemd units with systemd-analyze, as instances for a board directory:
# the board's (with ExecStart pointing at the tarnwick just built, since verify wants the program
# to exist) and its mailer's (binkd, which ./test installs).
# Usage: tools/verify-unit.sh PATH_TO_TARNWICK
set -euo pipefail
units="$(dirname "$0")/systemd"
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed (Debian's systemd package)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|^ExecStart=/usr/local/bin/tarnwick |ExecStart=$1 |" "$units/tarnwick@.service" \
  >"$work/tarnwick@srv-tarnwick.service"
cp "$units/tarnwick-binkd@.service" "$work/tarnwick-binkd@srv-tarnwick.service"
for unit in "$work/tarnwick@srv-tarnwick.service" "$work/tarnwick-binkd@srv-tarnwick.service"; do
  if ! out=$(SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no "$unit" 2>&1); then
    echo "$out"
    exit 1
  fi
  # Warnings about the unit itself fail too; the host's own units are not ours to judge.
  if echo "$out" | grep -F "tarnwick"; then
    exit 1
  fi
done
echo "PASS"
