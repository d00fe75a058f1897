#!/usr/bin/env bash
# Verifies the shipped systemd unit with systemd-analyze, as an instance for a board directory
# and with ExecStart pointing at the tarnwick just built (verify wants the program to exist).
# Usage: tools/verify-unit.sh PATH_TO_TARNWICK
set -euo pipefail
unit="$(dirname "$0")/systemd/tarnwick@.service"
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed (Debian's systemd package)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|^ExecStart=/usr/local/bin/tarnwick |ExecStart=$1 |" "$unit" >"$work/tarnwick@srv-tarnwick.service"
if ! out=$(SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no "$work/tarnwick@srv-tarnwick.service" 2>&1); then
  echo "$out"
  exit 1
fi
# Warnings about the unit itself fail too; the host's own units are not ours to judge.
if echo "$out" | grep -F "tarnwick@"; then
  exit 1
fi
echo "PASS"
