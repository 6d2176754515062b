#!/bin/bash
# End-to-end checks of reader.exe on wine's console in a tmux pane (80 x 25): wine runs the
# program on the pane as its console, keys come from tmux send-keys and the pane's text and
# colours are read back. Usage: wine_e2e.sh WINE READER_EXE CASE [PIPE_NOBODY_READS_EXE].
# Exit 77: skipped.
set -u
WINE=$1
READER=$(realpath "$2")
CASE=$3
HOLDER=${4:-}
export WINEDEBUG=-all
WAIT_SECONDS=60  # wine's first start in a fresh prefix is slow
source "$(dirname "$0")/../e2e/tmux_e2e.sh"
# A case's own wine prefix has a wine server of its own.
cleanup_more() {
  [ -n "${HOLDER_PID:-}" ] && kill "$HOLDER_PID" 2> /dev/null
  [ -d "$WORK/prefix" ] && WINEPREFIX="$WORK/prefix" wineserver -k > /dev/null 2>&1
}
e2e_begin wine-e2e
if ! command -v "$WINE" > /dev/null; then
  echo "SKIP: wine is not installed"
  exit 77
fi

# The pane's text, or a row of it (1-based).
row() { pane | sed -n "${1}p"; }

expect_screen() {
  wait_until "pane | grep -qF -- \"$1\"" || fail "no '$1' on the screen"
}

# The pane: a shell in the scratch folder that runs the reader and records its exit code; with
# PREFIX set, in a wine prefix of its own there (whose %LOCALAPPDATA% no other test sees).
# FIRST_SCREEN: the text the first screen shows (default: the contents menu's title).
# ENVIRONMENT: NAME=VALUE words exported for the reader.
start() {
  cat > "$WORK/pane.sh" << SCRIPT
cd "$WORK"
${PREFIX:+export WINEPREFIX="$WORK/prefix"}
${ENVIRONMENT:+export $ENVIRONMENT}
"$WINE" "$READER" $* 2> "$WORK/stderr"
echo "EXIT=\$?" > "$WORK/exit"
sleep 600
SCRIPT
  T new-session -d -x 80 -y 25 "bash $WORK/pane.sh"
  expect_screen "${FIRST_SCREEN:-The Reader Handbook}"
}
keys() {
  T send-keys "$@"
  sleep 0.3
}
# Wine's console reads Home and End in their xterm forms only (ESC [ H, ESC [ F), which tmux
# does not send for its key names: the bytes go as they are.
bytes() {
  T send-keys -l "$1"
  sleep 0.3
}
# Wine's console takes a lone Esc for the start of a sequence and holds it; Esc twice in one
# write arrives as the Esc key.
escape() { bytes $'\e\e'; }
exit_code() {
  wait_until "[ -s '$WORK/exit' ]" || fail "the reader did not end"
  cat "$WORK/exit" 2> /dev/null
}
# The colours of the pane's SGR sequences other than black, grey and white (wine's console
# shows the console's attributes as colours only: bold as bright white, no underline).
hues() {
  pane -e | grep -oE $'\e\\[(3[1-6]|4[1-6]|9[1-6]|10[1-6])m' | sort -u | tr -d '\033' | xargs
}
# Prints the whole volume (Epson, 66 lines a page, no pause) up to the banner of the run.
print_whole() {
  keys p
  expect_screen "<H>ewlett Packard"
  keys e
  expect_screen "<W>hole manuscript"
  keys w
  expect_screen "Printing page length: 66"
  keys Enter
  expect_screen "Pause after each page"
  keys n
  expect_screen "PRINTING (press Esc to cancel)"
}
# Opens the first section from the contents menu.
first_section() {
  keys Enter
  expect_screen "What the reader is"
}

case "$CASE" in
  first-screen)
    start
    [[ "$(row 1)" == *"The Reader Handbook"* ]] || fail "top row: $(row 1)"
    for entry in "What the reader is" "Finding text" "Packing and building"; do
      pane | grep -qF "$entry" || fail "no menu entry '$entry'"
    done
    expect_screen "Use arrow keys or type letters"
    ;;
  paging)
    start
    first_section
    expect_screen " L:   29 "
    keys PageDown
    expect_screen " L:   51 "
    keys PageUp
    expect_screen " L:   29 "
    bytes $'\e[F'  # End
    expect_screen "100%"
    bytes $'\e[H'  # Home
    expect_screen " L:   23 "
    ;;
  menu)
    start
    first_section
    keys m
    expect_screen "Use arrow keys or type letters"
    keys Down Down Down Enter
    wait_until "row 1 | grep -qF 'Finding text'" || fail "top bar: $(row 1)"
    ;;
  find)
    start
    first_section
    keys F
    expect_screen "Text to find:"
    keys "phrase table" Enter
    keys Enter
    # The hit marked in the find colour (black on cyan in the first scheme).
    wait_until "pane -e | grep -qF $'\e[30m\e[46mphrase table'" ||
      fail "no marked hit: $(pane -e | grep -F 'phrase table' | cat -v)"
    ;;
  find-folded)
    # Characters the code page lacks, typed, arrive as the volume stores them (ø as o, — as --).
    export LC_ALL=C.UTF-8  # the pane's bytes that wine's console reads are UTF-8
    start
    first_section
    keys F
    expect_screen "Text to find:"
    bytes "Cøde—"
    expect_screen "Text to find: Code--"
    ;;
  monochrome)
    # NO_COLOR: a monochrome display in the console's own colours (grey on black here), reverse
    # video as those swapped, bold as the bright foreground; set but empty, the colours stay.
    ENVIRONMENT=NO_COLOR=1 start
    [ -z "$(hues)" ] || fail "colours in the menu: $(hues)"
    pane -e | grep -qF $'\e[30m\e[47mWhat the reader is' || fail "the selection is not reverse"
    first_section
    [ -z "$(hues)" ] || fail "colours in the text: $(hues)"
    pane -e | grep -qF $'\e[30m\e[47m L:   29 ' || fail "the bottom bar is not reverse"
    pane -e | grep -qF $'\e[97mreader\e[39m is a full-screen' || fail "bold is not bright"
    keys F "phrase table" Enter
    keys Enter
    wait_until "pane -e | grep -qF $'\e[30m\e[47mphrase table'" || fail "the hit is not reverse"
    [ -z "$(hues)" ] || fail "colours after the search: $(hues)"
    T kill-server
    ENVIRONMENT=NO_COLOR= start
    [ -n "$(hues)" ] || fail "no colours with NO_COLOR empty"
    ;;
  info)
    start
    first_section
    keys i
    expect_screen "This volume is the handbook of reader"
    keys Space
    wait_until "! pane | grep -qF 'This volume is the handbook'" || fail "the box stayed"
    ;;
  send-to-file)
    start
    first_section
    keys t
    expect_screen "<W>hole manuscript"
    keys w
    expect_screen "Filename to send to:"
    keys "book.txt" Enter
    wait_until "[ -s '$WORK/book.txt' ]" || fail "no book.txt"
    line=$'book-length manuscript. Each build of the program carries exactly one\r'
    grep -qF "$line" "$WORK/book.txt" || fail "book.txt lacks the text with CR LF"
    # Again: the overwrite question; N leaves the file as it is.
    keys t w "book.txt" Enter
    expect_screen "File already exists, Overwrite? (Y/N)"
    keys n
    [ "$(stat -c %s "$WORK/book.txt")" -gt 20000 ] || fail "book.txt changed"
    ;;
  print-stalled)
    # A printer that takes no bytes (a named pipe whose server never reads): the run waits with
    # its banner shown and the keys live, Esc stops it, and the reader goes on; Ctrl-C ends it.
    pipe_name="reader-e2e-$$"
    "$WINE" "$HOLDER" "$pipe_name" > "$WORK/holder" 2>&1 &
    HOLDER_PID=$!
    wait_until "grep -q serving '$WORK/holder'" || fail "the pipe is not served"
    ENVIRONMENT="READER_PRINTER='\\\\.\\pipe\\$pipe_name'" start
    first_section
    print_whole
    sleep 2
    pane | grep -qF "PRINTING (press Esc" || fail "the run ended though the printer took nothing"
    escape
    wait_until "! pane | grep -qF 'PRINTING'" || fail "Esc did not stop the run"
    expect_screen " L:   29 "
    keys PageDown
    expect_screen " L:   51 "
    # Stalled again: Ctrl-C ends the reader from the wait, its write cancelled first.
    print_whole
    keys C-c
    code=$(exit_code)
    [ "$code" = "EXIT=255" ] || fail "Ctrl-C in the stalled run: $code"
    expect_screen "^C"
    ;;
  ctrl-c)
    start
    first_section
    keys C-c
    code=$(exit_code)
    [ "$code" = "EXIT=255" ] || fail "Ctrl-C: $code"
    expect_screen "^C"
    ;;
  resume)
    # The position kept under %LOCALAPPDATA%\reader and taken up by the next start.
    PREFIX=1
    WINEPREFIX="$WORK/prefix" wineboot --init > /dev/null 2>&1
    WINEPREFIX="$WORK/prefix" wineserver -w
    start --resume
    first_section
    keys PageDown
    expect_screen " L:   51 "
    keys q
    code=$(exit_code)
    ls "$WORK"/prefix/drive_c/users/*/AppData/Local/reader/*.position > /dev/null 2>&1 ||
      fail "no position file"
    T kill-server
    rm -f "$WORK/exit"
    FIRST_SCREEN=" L:   51 " start --resume
    ;;
  quit)
    start
    first_section
    keys q
    code=$(exit_code)
    [ "$code" = "EXIT=0" ] || fail "quit: $code"
    [ ! -s "$WORK/stderr" ] || fail "standard error: $(cat "$WORK/stderr")"
    ;;
  *)
    echo "unknown case $CASE"
    exit 2
    ;;
esac

e2e_end "$CASE"
