# Sourced by the tests that drive the real program as a user would: a private
# X server, windows found by the process that owns them, keys typed through
# XTEST. Needs Xvfb and xdotool.

x_session_pid=

# Starts Xvfb on a free display and exports DISPLAY. The caller's EXIT trap
# must call stop_x_session.
start_x_session() {
    local fd_file
    fd_file=$(mktemp)
    # -noreset: by default the server resets when its last client leaves, and
    # a program started in that moment cannot connect.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
    x_session_pid=$!
    local i
    for ((i = 0; i < 200; i++)); do
        if [ -s "$fd_file" ]; then
            export DISPLAY=":$(head -n1 "$fd_file")"
            rm -f "$fd_file"
            unset QT_QPA_PLATFORM
            return 0
        fi
        kill -0 "$x_session_pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$fd_file"
    echo "FAIL: Xvfb did not start" >&2
    return 1
}

stop_x_session() {
    if [ -n "$x_session_pid" ]; then
        kill "$x_session_pid" 2>/dev/null || true
        wait "$x_session_pid" 2>/dev/null || true
        x_session_pid=
    fi
}

# Prints the ids of the visible windows of process PID titled NAME, exactly
# (xdotool's own name search ignores case).
windows_named() {
    local pid=$1 name=$2 window
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$name" ]; then
            echo "$window"
        fi
    done
}

# Prints the id of a visible window of process PID titled NAME; fails after a
# long wait, or at once when the process has ended.
wait_for_window() {
    local pid=$1 name=$2 i window
    for ((i = 0; i < 600; i++)); do
        window=$(windows_named "$pid" "$name" | head -n1)
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Types keys into a window: focus it, then press them one after another.
type_keys() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    xdotool key --delay 50 "$@"
}

source "$(dirname "${BASH_SOURCE[0]}")/../../support/wait_for_exit.sh"

# Starts PROGRAM (with any further arguments) from folder $work, in which
# it leaves "out" and "err", and sets program_pid.
start_program() {
    (cd "$work" && exec "$@") >"$work/out" 2>"$work/err" &
    program_pid=$!
}

# The real program, started with the two variables that only a test build of
# it would obey: its window appears and stays until a user closes it; it
# prints nothing. Fails with a message.
expect_window_until_closed() {
    local window
    start_program env TESSARIN_AUTO_ANSWER=1 TESSARIN_EXIT_AFTER_SHOW=1 "$@"
    window=$(wait_for_window "$program_pid" Tessarin) || {
        echo "FAIL: $1 showed no window: $(cat "$work/err")" >&2
        return 1
    }
    kill -0 "$program_pid" || { echo "FAIL: $1 ended on its own" >&2; return 1; }
    type_keys "$window" Escape
    wait_for_exit "$program_pid" || { echo "FAIL: Escape did not close $1" >&2; return 1; }
    [ "$exit_status" -eq 0 ] || { echo "FAIL: $1 ended with status $exit_status" >&2; return 1; }
    if [ -s "$work/out" ]; then
        echo "FAIL: $1 printed: $(cat "$work/out")" >&2
        return 1
    fi
}

# The real program without its transcoder, with the same variables: the fatal
# message is a box the user answers, then status 1 and no window.
expect_fatal_box() {
    local box
    start_program env TESSARIN_AUTO_ANSWER=1 TESSARIN_EXIT_AFTER_SHOW=1 "$@"
    box=$(wait_for_window "$program_pid" "$(basename "$1")") || {
        echo "FAIL: $1 without a transcoder showed no box: $(cat "$work/err")" >&2
        return 1
    }
    if [ -n "$(windows_named "$program_pid" Tessarin)" ]; then
        echo "FAIL: $1 showed its window without a transcoder" >&2
        return 1
    fi
    if grep -q "Cannot find" "$work/err"; then
        echo "FAIL: $1 printed the fatal message instead of showing it" >&2
        return 1
    fi
    type_keys "$box" Return
    wait_for_exit "$program_pid" || { echo "FAIL: the box did not close" >&2; return 1; }
    [ "$exit_status" -eq 1 ] || {
        echo "FAIL: $1 ended with status $exit_status, expected 1" >&2
        return 1
    }
}
