#!/usr/bin/env bash
# `cmake --install` lays out an installation the program starts on (what the first start's
# directory check asks for is there), and a second install leaves the data directory as it is.
#
#   tst_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/kovran" ] || fail "no executable in the program directory"
[ -f "$prefix/CLASS/shipfile.dbf" ] || fail "no vessels table in the data directory"
[ -f "$prefix/PICT/exit_sm.bmp" ] || fail "no exit_sm.bmp in the pictures directory"
[ -f "$prefix/PICT/logo.jpg" ] || fail "no logo.jpg in the pictures directory"
[ -f "$prefix/HELP/kovran.html" ] || fail "no user guide in HELP"
[ -d "$prefix/BACK" ] || fail "no backup directory"

# The data directory in use: a table changed by the users, one of their own files, and the
# settings. Installing again (a newer build) must touch none of them.
printf 'edited by a seat' >>"$prefix/CLASS/ports.dbf"
printf 'keep' >"$prefix/CLASS/notes.txt"
printf 'spr_comp C "Keep Me"\n' >"$prefix/KOVRAN7.mem"
before=$(cd "$prefix/CLASS" && ls -l --time-style=+%s.%N | md5sum; cat -- * | md5sum)
cmake --install "$build" --prefix "$prefix" >/dev/null
after=$(cd "$prefix/CLASS" && ls -l --time-style=+%s.%N | md5sum; cat -- * | md5sum)
[ "$before" = "$after" ] || fail "a second install changed the data directory"
grep -q 'Keep Me' "$prefix/KOVRAN7.mem" || fail "a second install changed the settings"

# A data directory copied from Windows, with its names in capitals, is left alone as well.
rm -rf "$prefix/CLASS" && mkdir "$prefix/CLASS"
printf 'old' >"$prefix/CLASS/SHIPFILE.DBF"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(ls "$prefix/CLASS")" = "SHIPFILE.DBF" ] || fail "tables were added beside a data directory in capitals"
echo "install: ok"
