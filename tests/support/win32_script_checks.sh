# Shared by the scripts that look at Windows programs under Wine from outside.
# Needs source_dir and build_dir; gives wine_run, probe, check, eventually
# and report.
wine_run() { "$source_dir/scripts/wine" "$WINEPREFIX" run "$@"; }
probe() { wine_run "$build_dir/win32_probe.exe" "$@" | tr -d '\r'; }

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
    local description=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $description" >&2
    fi
}
eventually() {  # eventually COMMAND...: true once the command is, within a minute
    for _ in $(seq 120); do
        "$@" && return 0
        sleep 0.5
    done
    return 1
}
report() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
