#!/usr/bin/env bash
# cups_set_up_fault.sh TESTS: a set-up of the private CUPS scheduler that fails makes the CUPS
# tests fail, not pass as skipped. In a user namespace that maps only root, the test process is
# root, but giving the capture folder to the user lp fails (lp has no id there).
# Exit 77 (skipped) where there are no user namespaces or no cups packages.
set -u
tests=$1
unshare -Ur true 2>/dev/null || { echo "no user namespaces"; exit 77; }
[ -x /usr/sbin/cupsd ] && getent passwd lp >/dev/null || { echo "no cupsd or no user lp"; exit 77; }
out=$(unshare -Ur "$tests" --gtest_filter=CupsChannel.InstanceNamesItsQueue 2>&1)
rc=$?
echo "$out"
if [ "$rc" -eq 0 ]; then
  echo "the tests passed although the scheduler's set-up failed"
  exit 1
fi
grep -q "the private CUPS scheduler: cannot give lp .*/captured" <<<"$out" || {
  echo "no message of the failed set-up"
  exit 1
}
