#!/bin/bash
# End-to-end checks of the terminal host: reader-termprobe runs in a tmux pane (80 x 25) and is
# driven with tmux send-keys; what it decoded, what the pane shows and how the terminal is left
# are checked. Usage: terminal_e2e.sh PROBE CASE [TERM]. Exit 77: skipped.
set -u
PROBE=$1
CASE=$2
TERM_TYPE=${3:-xterm-256color}
source "$(dirname "$0")/tmux_e2e.sh"
e2e_begin e2e
if ! infocmp "$TERM_TYPE" > /dev/null 2>&1; then
  echo "SKIP: no terminfo entry for $TERM_TYPE"
  exit 77
fi

# Starts the pane: a shell that shows BEFORE, runs the probe (MODE) with the environment
# ENVIRONMENT, then records the exit code and the terminal modes. With JOBS=1 the shell has job
# control, so Ctrl-Z stops the probe; it then records the modes while stopped and continues the
# probe with fg. With GATE=1 the probe starts only once the file go exists. With REDIRECT=1
# its standard output goes to the file redirected. SIZE: the pane's size (80x25).
start() {
  local mode=$1
  local size=${SIZE:-80x25}
  cat > "$WORK/pane.sh" << SCRIPT
ulimit -c 0
export TERM=$TERM_TYPE
${JOBS:+set -m}
echo BEFORE
${GATE:+while [ ! -e "$WORK/go" ]; do sleep 0.05; done}
env ${ENVIRONMENT:-} "$PROBE" $mode "$WORK/log" 2> "$WORK/stderr" ${REDIRECT:+> "$WORK/redirected"}
rc=\$?
if [ \$rc = 148 ]; then
  stty -a > "$WORK/stty-stopped"
  fg > /dev/null
  rc=\$?
fi
echo "rc=\$rc" > "$WORK/rc"
stty -a > "$WORK/stty"
echo AFTER
exec sleep 600
SCRIPT
  T -f /dev/null new-session -d -x "${size%x*}" -y "${size#*x}" "bash $WORK/pane.sh"
  T set-option -g window-size manual > /dev/null
}

probe_pid() { head -n 1 "$WORK/log"; }
logged_keys() { tail -n +2 "$WORK/log" 2> /dev/null; }
key_count() { logged_keys | wc -l; }
screen_shows() { pane | grep -qF -- "$1"; }

wait_for_screen() {
  wait_until "screen_shows '$1'" || fail "the screen never showed '$1'"
}

# Checks the ending: exit code, normal terminal modes, the user's screen back.
check_end() {
  local expected_rc=$1
  wait_until "[ -s '$WORK/rc' ] && [ -s '$WORK/stty' ]" || { fail "the probe did not end"; return; }
  wait_until "screen_shows AFTER"
  local rc
  rc=$(cat "$WORK/rc")
  [ "$rc" = "rc=$expected_rc" ] || fail "exit: $rc, expected rc=$expected_rc"
  grep -qE '(^| )icanon( |$)' "$WORK/stty" || fail "icanon not restored"
  grep -qE '(^| )echo( |$)' "$WORK/stty" || fail "echo not restored"
  grep -qE '(^| )isig( |$)' "$WORK/stty" || fail "isig not restored"
  screen_shows BEFORE || fail "the user's screen did not come back"
  [ "$(T display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(T display -p '#{cursor_flag}')" = 1 ] || fail "cursor hidden after the end"
}

# --- key table ----------------------------------------------------------------------------

# tmux key name (or "hex:BYTES" sent as raw bytes), then the expected decoded key. Key sequences
# that terminfo does not know (ESC [99~, ESC [1;9X, ESC OZ) decode to nothing.
KEYS=(
  "a" "C 61" "Z" "C 5A" "~" "C 7E" "Space" "C 20" "Tab" "C 09" "BSpace" "C 08" "Enter" "C 0D"
  "Escape" "C 1B"
  "C-a" "C 01" "C-b" "C 02" "C-d" "C 04" "C-e" "C 05" "C-f" "C 06" "C-g" "C 07" "C-h" "C 08"
  "C-j" "C 0A" "C-k" "C 0B" "C-l" "C 0C" "C-n" "C 0E" "C-o" "C 0F" "C-p" "C 10" "C-q" "C 11"
  "C-r" "C 12" "C-s" "C 13" "C-t" "C 14" "C-u" "C 15" "C-v" "C 16" "C-w" "C 17" "C-x" "C 18"
  "C-y" "C 19" "C-\\" "C 1C" "C-]" "C 1D" "C-^" "C 1E" "C-_" "C 1F"
  "Up" "E 48" "Down" "E 50" "Left" "E 4B" "Right" "E 4D"
  "PPage" "E 49" "NPage" "E 51" "Home" "E 47" "End" "E 4F" "IC" "E 52" "DC" "E 53"
  "C-PPage" "E 84" "C-NPage" "E 76" "C-Home" "E 77" "C-End" "E 75" "C-Left" "E 73"
  "C-Right" "E 74" "BTab" "E 0F"
  "F1" "E 3B" "F2" "E 3C" "F3" "E 3D" "F4" "E 3E" "F5" "E 3F" "F6" "E 40" "F7" "E 41"
  "F8" "E 42" "F9" "E 43" "F10" "E 44" "F11" "E 85" "F12" "E 86"
  "S-F1" "E 54" "S-F2" "E 55" "S-F5" "E 58" "S-F10" "E 5D"
  "C-F1" "E 5E" "C-F2" "E 5F" "C-F5" "E 62" "C-F10" "E 67"
  "M-F1" "E 68" "M-F2" "E 69" "M-F5" "E 6C" "M-F10" "E 71"
  "M-q" "E 10" "M-w" "E 11" "M-e" "E 12" "M-r" "E 13" "M-t" "E 14" "M-y" "E 15" "M-u" "E 16"
  "M-i" "E 17" "M-o" "E 18" "M-p" "E 19" "M-a" "E 1E" "M-s" "E 1F" "M-d" "E 20" "M-f" "E 21"
  "M-g" "E 22" "M-h" "E 23" "M-j" "E 24" "M-k" "E 25" "M-l" "E 26" "M-z" "E 2C" "M-x" "E 2D"
  "M-c" "E 2E" "M-v" "E 2F" "M-b" "E 30" "M-n" "E 31" "M-m" "E 32" "M-C" "E 2E"
  "M-1" "E 78" "M-2" "E 79" "M-5" "E 7C" "M-9" "E 80" "M-0" "E 81"
  "hex:c3a9" "C 82" "hex:c3bc" "C 81" "hex:c2a3" "C 9C" "hex:e29693" "C B2"
  "hex:1b5b39397e" "" "hex:1b5b313b3958" "" "hex:1b4f5a" ""
  "hex:d0b1" "" "x" "C 78"
  # A character the code page lacks comes as the packer folds it: ø as o, ł as l.
  "hex:c3b8" "C 6F" "hex:c582" "C 6C"
)

hex_of() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

run_key_table() {
  start keys
  wait_for_screen "Keys:"
  local expected=() i name
  for ((i = 0; i < ${#KEYS[@]}; i += 2)); do
    name=${KEYS[i]}
    # tmux sends Home and End as ESC [1~ and ESC [4~ whatever the pane's TERM; under another
    # terminal type they are sent as that terminal's own sequences.
    if [ "$TERM_TYPE" != tmux-256color ] && [ "$name" = Home -o "$name" = End ]; then
      local cap=khome
      [ "$name" = End ] && cap=kend
      name="hex:$(hex_of "$(tput -T "$TERM_TYPE" $cap)")"
    fi
    if [[ $name == hex:* ]]; then
      T send-keys -H $(echo "${name#hex:}" | sed 's/../& /g')
    else
      T send-keys "$name"
    fi
    [ -n "${KEYS[i + 1]}" ] && expected+=("${KEYS[i + 1]}")
    # A lone Esc needs the escape delay before the next key.
    if [ "${KEYS[i]}" = Escape ]; then sleep 0.3; else sleep 0.02; fi
  done
  wait_until "[ \$(key_count) -ge ${#expected[@]} ]"
  sleep 0.2
  printf '%s\n' "${expected[@]}" > "$WORK/expected"
  logged_keys > "$WORK/got"
  if ! diff "$WORK/expected" "$WORK/got" > "$WORK/diff"; then
    fail "decoded keys differ (expected < > got):"
    cat "$WORK/diff"
  fi
  T send-keys C-c
  check_end 255
  pane | grep -qx '\^C' || fail "no ^C line after Ctrl-C"
}

# --- test screen --------------------------------------------------------------------------

run_screen() {
  start screen
  wait_for_screen "F0"
  local rows=(
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#\$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_\`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"
  )
  local r
  for r in 0 1 2 3; do
    local got
    got=$(pane | sed -n "$((r + 1))p")
    [ "$got" = "${rows[r]}" ] || fail "glyph row $((r + 1)): '$got'"
  done
  # PC colour n as foreground and (bright backgrounds on) as background, in ANSI numbering.
  local ansi=(30 34 32 36 31 35 33 37 90 94 92 96 91 95 93 97)
  local coloured digits=0123456789ABCDEF n
  coloured=$(pane -e)
  for ((n = 0; n < 16; n++)); do
    printf '%s' "$coloured" | grep -qF $'\e['"${ansi[n]}mF${digits:n:1}" ||
      fail "foreground $n not ANSI ${ansi[n]}"
    if ((n > 0)); then
      printf '%s' "$coloured" | grep -qF $'\e['"$((ansi[n] + 10))mB${digits:n:1}" ||
        fail "background $n not ANSI $((ansi[n] + 10))"
    fi
  done
  [ "$(T display -p '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "9,9,1" ] ||
    fail "cursor: $(T display -p '#{cursor_x},#{cursor_y},#{cursor_flag}')"
  T send-keys h
  wait_for_screen "cursor off"
  [ "$(T display -p '#{cursor_flag}')" = 0 ] || fail "the cursor shape did not hide the cursor"
  T send-keys s
  wait_for_screen "cursor on"
  [ "$(T display -p '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "19,11,1" ] ||
    fail "cursor shown again: $(T display -p '#{cursor_x},#{cursor_y},#{cursor_flag}')"
  T send-keys q
  check_end 0
}

# NO_COLOR: a monochrome display's renderings, no colours.
run_screen_monochrome() {
  ENVIRONMENT=NO_COLOR=1 start screen
  wait_for_screen "F1"
  local plain coloured
  plain=$(pane)
  coloured=$(pane -e)
  printf '%s' "$coloured" | grep -qE $'\e\\[(3[0-7]|4[0-7]|9[0-7]|10[0-7])m' &&
    fail "colours on a monochrome display"
  printf '%s' "$coloured" | grep -qE $'\e\\[(0;)?7m(\e\\[39m)?(\e\\[49m)?RV' || fail "0x70 not reverse"
  printf '%s' "$coloured" | grep -qF $'\e[4mUL' || fail "0x01 not underlined"
  printf '%s' "$coloured" | grep -qF $'\e[1mBO' || fail "0x0F not bold"
  printf '%s' "$plain" | grep -qF "F0" && fail "0x00 not blank"
  printf '%s' "$plain" | grep -qF "BL" && fail "0x00 not blank"
  printf '%s' "$plain" | grep -qF "NO    end" || fail "samples row: $(printf '%s' "$plain" | sed -n 8p)"
  T send-keys h
  T send-keys s
  T send-keys q
  check_end 0
}

# Eight colours (TERM xterm): bright foregrounds bold, dark grey behind as light grey, other
# bright backgrounds dark.
run_screen_eight_colours() {
  TERM_TYPE=xterm
  start screen
  wait_for_screen "F0"
  local coloured
  coloured=$(pane -e)
  printf '%s' "$coloured" | grep -qF $'\e[37mF7\e[1m\e[30mF8\e[34mF9' || fail "bright foregrounds"
  printf '%s' "$coloured" | grep -qF $'\e[47mB7B8\e[44mB9' || fail "bright backgrounds"
  printf '%s' "$coloured" | grep -qE $'\e\\[(9[0-7]|10[0-7])m' && fail "bright colour numbers used"
  T send-keys h
  T send-keys s
  T send-keys q
  check_end 0
}

# A locale whose character set is ASCII (LANG=C): box drawing through the line-drawing set, every
# other glyph as its ASCII stand-in (never "?").
run_screen_c_locale() {
  ENVIRONMENT="-u LC_ALL -u LC_CTYPE LANG=C" start screen
  wait_for_screen "F0"
  local rows=(
    " oo****o#o#**!!*><|!PS-|^v><L-^v !\"#\$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_\`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>#aaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnvvwwmmllnnjl#####aBGpSsutFTOd8fen=+><()/~o..vn2#"
  )
  local r got
  for r in 0 1 2 3; do
    got=$(pane | sed -n "$((r + 1))p")
    [ "$got" = "${rows[r]}" ] || fail "row $((r + 1)): '$got'"
  done
  # The letters are shown in the line-drawing character set (tmux marks it with SO).
  pane -e | grep -qF $'\016aaxuuukkuxkjjjk' || fail "box drawing not in the line-drawing set"
  T send-keys h
  T send-keys s
  T send-keys q
  check_end 0
}

# --- ends ---------------------------------------------------------------------------------

run_signal() {
  local signal=$1 code=$2
  start keys
  wait_for_screen "Keys:"
  kill -s "$signal" "$(probe_pid)"
  check_end "$code"
}

run_suspend() {
  JOBS=1 start keys
  wait_for_screen "Keys:"
  T send-keys a
  wait_until "[ \$(key_count) -ge 1 ]"
  T send-keys C-z
  wait_until "[ -s '$WORK/stty-stopped' ]" || fail "Ctrl-Z did not stop the probe"
  grep -qE '(^| )icanon( |$)' "$WORK/stty-stopped" || fail "terminal not restored while stopped"
  wait_for_screen "C 61"  # continued and repainted
  T send-keys b
  wait_until "[ \$(key_count) -ge 2 ]"
  [ "$(logged_keys | tr '\n' ' ')" = "C 61 C 62 " ] || fail "keys around Ctrl-Z: $(logged_keys)"
  T send-keys C-c
  check_end 255
}

run_resize() {
  start keys
  wait_for_screen "Keys:"
  T resize-window -x 60 -y 20
  wait_for_screen "Please make the window at least 80 x 25"
  T send-keys b
  sleep 0.3
  [ "$(key_count)" = 0 ] || fail "a key got through while the window was too small"
  T resize-window -x 80 -y 25
  wait_for_screen "Keys:"
  wait_until "[ \$(key_count) -ge 1 ]"
  [ "$(logged_keys)" = "C 62" ] || fail "held-back key: $(logged_keys)"
  T resize-window -x 60 -y 20
  wait_for_screen "Please make the window"
  T send-keys C-c  # Ctrl-C is not held back
  check_end 255
}

# The screen has the terminal's rows at start: a 40-row terminal needs 40 rows.
run_tall() {
  SIZE=100x40 start keys
  wait_for_screen "Keys:"
  # Down to 39 rows the screen follows; only below 25 the notice asks for 80 x 25.
  T resize-window -x 100 -y 39
  sleep 0.3
  screen_shows "Please make" && fail "a notice at 100 x 39"
  screen_shows "Keys:" || fail "the screen is gone at 100 x 39"
  T resize-window -x 100 -y 24
  wait_for_screen "Please make the window at least 80 x 25"
  T resize-window -x 80 -y 40
  wait_for_screen "Keys:"
  T send-keys C-c
  check_end 255
}

run_stdout() {
  GATE=1 start stdout
  T pipe-pane -o "cat >> $WORK/bytes"
  touch "$WORK/go"
  wait_until "[ -s '$WORK/rc' ]"
  check_end 3
  screen_shows "plain line" || fail "standard output not on the user's screen"
  wait_until "grep -q AFTER '$WORK/bytes'" || fail "pipe-pane recorded nothing"
  grep -q $'\e' "$WORK/bytes" && fail "the terminal was taken over for standard output"
}

# Standard output into a file, the terminal as standard input: the screen and the modes are the
# terminal's (keys arrive one by one, without echo), the file gets nothing.
run_redirected() {
  REDIRECT=1 start keys
  wait_for_screen "Keys:"
  T send-keys a
  wait_until "[ \$(key_count) -ge 1 ]" || fail "a key did not arrive on its own"
  wait_for_screen "C 61"
  T send-keys C-c
  check_end 255
  [ -s "$WORK/redirected" ] && fail "the screen went into the file: $(od -c "$WORK/redirected" | head -3)"
}

# A crash on a terminal without an alternate screen (vt100) after it grew from 25 to 40 rows: the
# whole window is the scroll region again, the padding of the entry's strings is not shown as
# text, and the shell goes on at the bottom, not over the top row of the program's screen.
run_crash_resized() {
  TERM_TYPE=vt100
  start keys
  wait_for_screen "Keys:"
  T resize-window -x 80 -y 40
  wait_until "[ \"\$(T display -p '#{scroll_region_lower}')\" = 39 ]" || fail "not repainted at 40 rows"
  T send-keys a
  wait_until "[ \$(key_count) -ge 1 ]"
  kill -s ABRT "$(probe_pid)"
  wait_until "[ -s '$WORK/rc' ] && [ -s '$WORK/stty' ]" || { fail "the probe did not end"; return; }
  wait_for_screen AFTER
  [ "$(cat "$WORK/rc")" = "rc=134" ] || fail "exit: $(cat "$WORK/rc")"
  grep -qE '(^| )icanon( |$)' "$WORK/stty" || fail "icanon not restored"
  local region row
  region=$(T display -p '#{scroll_region_upper},#{scroll_region_lower}')
  [ "$region" = "0,39" ] || fail "scroll region left at $region"
  row=$(pane | grep -n AFTER | cut -d: -f1)
  [ "$row" -ge 38 ] || fail "the shell went on at row $row"
  pane | grep -qF '$<' && fail "padding shown as text"
}

run_failure() {
  local mode=$1 code=$2
  start "$mode"
  check_end "$code"
  if [ "$mode" = throw ]; then
    grep -qF "reader: probe failure" "$WORK/stderr" || fail "no error message: $(cat "$WORK/stderr")"
  fi
}

case $CASE in
  keys) run_key_table ;;
  screen) run_screen ;;
  screen-monochrome) run_screen_monochrome ;;
  screen-c-locale) run_screen_c_locale ;;
  screen-8-colours) run_screen_eight_colours ;;
  tall) run_tall ;;
  sigterm) run_signal TERM 143 ;;
  sighup) run_signal HUP 129 ;;
  sigint) run_signal INT 130 ;;
  sigquit) run_signal QUIT 131 ;;
  suspend) run_suspend ;;
  resize) run_resize ;;
  stdout) run_stdout ;;
  redirected) run_redirected ;;
  crash-resized) run_crash_resized ;;
  throw) run_failure throw 1 ;;
  abort) run_failure abort 134 ;;
  *)
    echo "unknown case $CASE"
    exit 2
    ;;
esac

# A report of the sanitizers (in the sanitizer build) fails the case, whatever the screen showed.
if grep -qE 'Sanitizer|runtime error:' "$WORK/stderr" 2> /dev/null; then
  fail "the sanitizers reported:"
  cat "$WORK/stderr"
fi

e2e_end "$CASE"
