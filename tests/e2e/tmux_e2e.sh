# The helpers of the end-to-end scripts that drive a program in a tmux pane of a private tmux
# server (tests/e2e/terminal_e2e.sh, tests/windows/wine_e2e.sh), sourced by them. The script may
# set WAIT_SECONDS (how long wait_until waits, 10 s by default) and define cleanup_more (run
# first at the end) before it calls e2e_begin.

# Skips (exit 77) without tmux, makes the scratch folder WORK and names the tmux server; the
# server and WORK go when the script ends.
e2e_begin() {
  unset TMUX  # a private tmux server, also when the tests run inside tmux
  if ! command -v tmux > /dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
  fi
  WORK=$(mktemp -d)
  SOCKET="reader-$1-$$"
  FAILURES=0
  trap e2e_cleanup EXIT
}
e2e_cleanup() {
  if declare -F cleanup_more > /dev/null; then cleanup_more; fi
  tmux -L "$SOCKET" kill-server > /dev/null 2>&1
  rm -rf "$WORK"
}

T() { tmux -L "$SOCKET" "$@"; }
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}
pane() { T capture-pane -p "$@"; }

# Waits until a command succeeds (up to WAIT_SECONDS).
wait_until() {
  local i
  for ((i = 0; i < ${WAIT_SECONDS:-10} * 20; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# The end of a case: with failures the pane as it is and exit 1, else PASS.
e2e_end() {
  if ((FAILURES > 0)); then
    echo "pane at the end:"
    pane
    exit 1
  fi
  echo "PASS: $1"
}
