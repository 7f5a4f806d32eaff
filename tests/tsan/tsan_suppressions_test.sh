#!/bin/sh
# Runs the cases of tests/tsan/qt_copy_race ($1) with the options the thread run uses,
# under the suppression file ($2) and without it, and says what the file hides of a
# race on our own data whose one side runs inside Qt:
#   core  (our buffer copied by QByteArray, in Qt Core) must be reported under the file;
#   list  (our QList's storage moved by its growth, in Qt Core) must be reported under
#         the file;
#   gui   (our buffer copied by QImage::copy, in Qt Gui) must be reported without the
#         file; under it, the line "HIDDEN:" or "REPORTED:" says which, as the file's
#         Qt Gui entry ignores the C library calls made inside Qt Gui.
# Passes when each "must" holds. The last lines are one line per case.
set -u
program=$1
supp=$2
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom="setarch $(uname -m) -R"
fi

# Runs case $1 with the suppression file $2 (none when empty); its output in $out and
# true when the race was reported with the frame $3 in the report and exit status 66.
reported() {
  out=$(TSAN_OPTIONS="suppressions=$2 exitcode=66 history_size=7 second_deadlock_stack=1" \
    $norandom "$program" "$1" 2>&1)
  status=$?
  echo "$out" | grep -q '^WARNING: ThreadSanitizer: data race' &&
    echo "$out" | grep -q "$3" && [ "$status" -eq 66 ]
}

# The report, or all the output where there was none.
show() {
  if echo "$out" | grep -q '^WARNING: ThreadSanitizer:'; then
    echo "$out" | sed -n '/^WARNING: ThreadSanitizer:/,/^SUMMARY/p'
  else
    echo "$out"
  fi
}

ok=true
summary=""
add() {
  summary="$summary$1
"
}

for c in "core QByteArray::QByteArray our buffer copied by QByteArray" \
  "list QArrayData::reallocateUnaligned our QList's storage moved as it grew"; do
  # shellcheck disable=SC2086 # the case's words: its name, its frame, its text
  set -- $c
  name=$1
  frame=$2
  shift 2
  if reported "$name" "$supp" "$frame"; then
    show
    add "PASS: the race on $* is reported under $supp"
  else
    show
    add "FAIL: no report of the race on $* under $supp (status $status)"
    ok=false
  fi
done

what="our buffer copied by QImage::copy (Qt Gui)"
if reported gui "" "QImage::copy"; then
  show
  add "PASS: the race on $what is reported without a suppression file"
  if reported gui "$supp" "QImage::copy"; then
    add "REPORTED: the race on $what is reported under $supp"
  else
    add "HIDDEN: the race on $what is hidden under $supp (its Qt Gui entry)"
  fi
else
  show
  add "FAIL: no report of the race on $what without a suppression file (status $status)"
  ok=false
fi

printf '%s' "$summary"
$ok
