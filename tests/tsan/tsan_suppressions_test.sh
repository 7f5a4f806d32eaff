#!/bin/sh
# Runs tests/tsan/qt_copy_race ($1) under the suppression file ($2) with the options the
# thread run uses, and passes when ThreadSanitizer reports the race on our buffer whose
# reading side is Qt Core's copy: the file hides nothing of our own data.
set -u
program=$1
supp=$2
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom="setarch $(uname -m) -R"
fi
out=$(TSAN_OPTIONS="suppressions=$supp exitcode=66 history_size=4 second_deadlock_stack=1" \
  $norandom "$program" 2>&1)
status=$?
if echo "$out" | grep -q '^WARNING: ThreadSanitizer: data race' &&
  echo "$out" | grep -q 'QByteArray::QByteArray' && [ "$status" -eq 66 ]; then
  echo "$out" | sed -n '/^WARNING: ThreadSanitizer: data race/,/^SUMMARY/p'
  echo "PASS: the race on our buffer copied by QByteArray is reported under $supp"
  exit 0
fi
echo "$out"
echo "FAIL: no report of the race on our buffer copied by QByteArray under $supp (status $status)"
exit 1
