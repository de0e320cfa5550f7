#!/bin/sh
# The manual page formats without a single warning from man and groff (as lintian checks it).
#   check_manpage.sh PAGE
set -u
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
status=$?
if [ "$status" -ne 0 ] || [ -n "$warnings" ]; then
  echo "FAIL: $1 (man status $status)"
  echo "$warnings"
  exit 1
fi
echo "$1: formats without warnings"
