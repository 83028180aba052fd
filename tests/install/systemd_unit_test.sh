#!/usr/bin/env bash
# Checks res/tessarin-watch@.service with systemd-analyze verify, offline (no
# systemd needs to run), for two instances: what systemd would run, the folder
# it may write and the cache it gives. Skips (77) without systemd-analyze.
# Usage: systemd_unit_test.sh <source dir> <tessarin-cli>
set -euo pipefail

src=$(cd "${1:?usage: systemd_unit_test.sh <source dir> <tessarin-cli>}" && pwd)
cli=${2:?usage: systemd_unit_test.sh <source dir> <tessarin-cli>}
if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze is missing (the systemd package); skipped"
    exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

unit=$src/res/tessarin-watch@.service
grep -qx 'ExecStart=/usr/bin/tessarin-cli .*' "$unit" || fail "ExecStart does not run /usr/bin/tessarin-cli"
# verify wants the program and the Documentation= page to exist: the built
# program stands in for the installed one, and the page is found in a
# manual folder of the test's own.
mkdir -p "$tmp/units" "$tmp/man/man1"
cp "$src/res/tessarin-cli.1" "$tmp/man/man1/"
export MANPATH=$tmp/man

for folder in /srv/films "/srv/Films d'été"; do
    instance=$(systemd-escape --path "$folder")
    copy="$tmp/units/tessarin-watch@$instance.service"
    sed "s|^ExecStart=/usr/bin/tessarin-cli |ExecStart=$cli |" "$unit" >"$copy"

    # Any complaint about the unit (an unknown key or value, a missing
    # program) is printed, even where the status stays 0.
    if ! systemd-analyze verify "$copy" >"$tmp/verify.log" 2>&1; then
        fail "systemd-analyze verify $instance failed"
    fi
    if grep -aF -e 'tessarin-watch' -e "$tmp" "$tmp/verify.log" >&2; then
        fail "systemd-analyze verify complains about $instance"
    fi

    # The unit as systemd loaded it; the cache folder's variable is expanded
    # only when the service starts.
    SYSTEMD_LOG_LEVEL=debug systemd-analyze verify --man=no "$copy" >"$tmp/dump" 2>&1 || true
    quoted=$folder
    [[ "$folder" == *" "* ]] && quoted="\"$folder\""
    expected="Command Line: $cli --watch -r --library \"\\\${CACHE_DIRECTORY}/library.sqlite\" $quoted"
    grep -aqxF "$expected" <(sed 's/^[[:space:]]*//' "$tmp/dump") ||
        fail "$instance runs: $(grep -a 'Command Line:' "$tmp/dump" | sed 's/^[[:space:]]*//')"
    for line in "ReadWritePaths: $folder" "CacheDirectory: tessarin/$instance" \
        "RequiresMountsFor: $folder (origin-file)"; do
        grep -aqxF "$line" <(sed 's/^[[:space:]]*//' "$tmp/dump") || fail "$instance lacks '$line'"
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "tessarin-watch@.service: all checks passed"
