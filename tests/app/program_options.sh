#!/bin/sh
# quenlox --version and --help answer without a display and without a window, and a full
# standard output is an error. $1 is the program.
set -u
program=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "FAIL: $*"; exit 1; }

version=$("$program" --version) || fail "--version exited $?"
case $version in "quenlox "[0-9]*) ;; *) fail "--version printed '$version'" ;; esac
usage=$("$program" --help) || fail "--help exited $?"
case $usage in "Usage: quenlox [PROJECT.quenlox]"*) ;; *) fail "--help printed '$usage'" ;; esac
for option in --version --help; do
    error=$("$program" "$option" 2>&1 >/dev/full) && fail "$option into /dev/full exited 0"
    [ "$error" = "Cannot write to standard output" ] || fail "$option into /dev/full said '$error'"
done
echo "1 passed, 0 failed"
