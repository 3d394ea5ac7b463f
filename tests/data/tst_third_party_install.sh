#!/usr/bin/env bash
# The install step of the third-party reader (scripts/third-party-reader) with a stand-in
# npm: an install that fails where the registry answers fails the run; where the registry
# cannot be reached, or npm is missing, the skip is said; a reader already there is kept.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/npm" "$work/nonpm" "$work/node"
cat >"$work/npm/npm" <<'EOS'
#!/bin/sh
case "$1" in
ci) exit "$NPM_CI" ;;
ping) exit "$NPM_PING" ;;
esac
exit 2
EOS
printf '#!/bin/sh\nexit 0\n' >"$work/npm/node"
cp "$work/npm/node" "$work/nonpm/node"
chmod +x "$work/npm/npm" "$work/npm/node" "$work/nonpm/node"

failed=0
# check WHAT BIN NPM_CI NPM_PING RC OUTPUT
check() {
    local out rc
    out=$(env -i PATH="$work/$2" NPM_CI="$3" NPM_PING="$4" /bin/bash "$script" "$work/node" 2>/dev/null)
    rc=$?
    if [ "$rc" != "$5" ] || [ "$out" != "$6" ]; then
        echo "FAILED: $1: exit $rc (expected $5), output \"$out\" (expected \"$6\")"
        failed=1
    fi
}
check "installed" npm 0 1 0 ""
check "install failed, registry answers" npm 1 0 1 ""
check "install failed, no registry" npm 1 1 0 "the third-party reader test was skipped: the npm registry cannot be reached"
check "no npm" nonpm 1 1 0 "the third-party reader test was skipped: node or npm is not installed"
mkdir -p "$work/node/node_modules/dbffile"
check "already there: npm is not asked" npm 1 0 0 ""
exit $failed
