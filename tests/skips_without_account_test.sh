#!/bin/sh
# Run as root without the unprivileged test account (a name no account has,
# through FIRE_TEST_ACCOUNT), the tests that need it are each reported as
# skipped with the reason, and the test program ends normally: no crash, no
# failure. Not root, the account is not needed: nothing to check (exit 77).
#   skips_without_account_test.sh TEST_PROGRAM[:GTEST_FILTER]...
set -u
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: only root needs the test account"
  exit 77
fi
account=fire-tests-absent
if getent passwd "$account" >/dev/null; then
  echo "skipped: an account $account exists here"
  exit 77
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT
failed=0
for target in "$@"; do
  program=${target%%:*}
  filter='*'
  [ "$program" != "$target" ] && filter=${target#*:}
  FIRE_TEST_ACCOUNT=$account "$program" --gtest_filter="$filter" </dev/null >"$output" 2>&1
  status=$?
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$output")
  skipped=$(grep -c '^\[  SKIPPED \] .*ms)$' "$output")
  reasons=$(grep -c "^running as root without the account $account (scripts/install-deps --tests makes it)$" "$output")
  if [ "$status" -ne 0 ] || [ -z "$ran" ] || [ "$ran" -eq 0 ] || [ "$skipped" -ne "$ran" ] || [ "$reasons" -lt "$ran" ]; then
    echo "$(basename "$program") ($filter) without the account: exit status $status, $skipped of ${ran:-no} tests skipped, $reasons reasons given:"
    tail -n 20 "$output"
    failed=1
  fi
done
exit $failed
