#!/usr/bin/env bash
# The harness's clean-up belongs to the test's own shell: a background start that the test stops
# before its command has replaced the forked child (a start found up by a stale log, on a loaded
# machine) runs the harness's traps in that child, and must not remove the test's folder or end
# its servers. Many starts stopped with stop() at once after their fork, then the folder and
# the other processes must be there.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
sleep 600 &
server=$!
for _ in $(seq 300); do
  env true &
  stop "$!"
done
[ -d "$work" ] || fail "a start stopped before its exec removed the test's folder"
child "$server" || fail "a start stopped before its exec ended the test's other processes"
echo "ok: 300 starts stopped right after their fork left the test's folder and processes alone"
