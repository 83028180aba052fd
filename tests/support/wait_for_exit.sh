# Shared by the test scripts that start a program in the background.
# wait_for_exit PID [SECONDS]: once PID, a child of this shell, has ended,
# sets exit_status and succeeds; after SECONDS (default 60) sets
# exit_status=timeout and fails. Not in a $(...) subshell: only this shell
# can reap the child.
wait_for_exit() {
    local pid=$1 limit=${2:-60} i
    exit_status=timeout
    for ((i = 0; i < limit * 10; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            exit_status=0
            wait "$pid" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}
