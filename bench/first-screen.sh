#!/usr/bin/env bash
# Time to the first complete screen, kez beside vim -d, on the 1,000,000-line
# pair with about 1% changes (the alignment benchmark's pair), each in a tmux
# pane of 160 x 50; then the time kez takes to answer space (next difference)
# and Page Down with a complete repaint. Times are taken by polling the pane,
# so they include up to a few milliseconds of polling.
#
#   bench/first-screen.sh [lines] [runs]
#
# vim -d takes minutes on a million lines; above 2,000,000 lines (or with
# PEERS=0) kez runs alone. KEZ_ARGS adds options to kez's command line
# (--align=windowed, for one); POLL_PAUSE (seconds, default 0) pauses
# between polls of the first screen, so that polling does not take a core
# from the program on a machine of two.
#
# Builds kez and align_gen in Release into build-bench/ unless BUILD_DIR
# names a build that has them.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-1000000}
runs=${2:-3}
build=${BUILD_DIR:-build-bench}
if [ ! -x "$build/kez" ] || [ ! -x "$build/bench/align_gen" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKEZ_BENCH=ON >/dev/null
    cmake --build "$build" -j1 --target kez align_gen >/dev/null
fi
# Each poll starts a tmux client and grep; without a pause they keep a core
# busy. A pause adds up to its length to each time.
poll_pause=${POLL_PAUSE:-0}
peers=${PEERS:-1}
((lines > 2000000)) && peers=${PEERS:-0}
if ((peers)); then
    command -v vim >/dev/null || { echo "first-screen: vim is needed for the comparison" >&2; exit 2; }
fi

work=$(mktemp -d)
# Each timed start gets a server and socket of its own, ended as soon as the
# time is taken: ending a server and starting the next on the same socket
# races with the old server's exit.
socket=$work/tmux
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
"$build/bench/align_gen" "$lines" "$work/base.txt" "$work/changed.txt" "$work/different.txt"
# The files just written are flushed first, so that their writing back does
# not run during the timings.
sync
cp "$build/kez" "$work/kez"
: >"$work/kez.ini"   # a portable copy: the user's own settings are never read

now() { date +%s%N; }
screen() { tmux -S "$socket" capture-pane -p -t 0 2>/dev/null; }

# Starts a command in a fresh 160 x 50 pane and waits until `ready` (a grep
# pattern) matches the screen; prints the milliseconds taken.
first_screen() {
    local ready=$1
    shift
    socket=$work/tmux$BASHPID.$RANDOM
    local start
    start=$(now)
    tmux -S "$socket" -f /dev/null new-session -d -x 160 -y 50 "$*" \; set-option -g status off
    # The screen is taken whole before it is searched: grep -q leaving early
    # would end the capture with a broken pipe, which pipefail counts as a
    # failure, and the wait would never end.
    # A program that ends at once takes the tmux server with it: the wait
    # then gives up instead of polling for ever.
    until grep -q -- "$ready" <<<"$(screen)"; do
        if (($(now) - start > 120000000000)); then
            echo "first-screen: no complete screen after 120 s: $*" >&2
            exit 1
        fi
        sleep "$poll_pause"
    done
    echo $((($(now) - start) / 1000000))
    ((${keep_open:-0})) || tmux -S "$socket" kill-server 2>/dev/null || true
}

# Sends a key and waits until the screen differs from before and is complete
# (the menu's last row drawn); prints the milliseconds taken, or "same" when
# the screen has not changed after three seconds: Space on a difference that
# is already shown with its context above it only takes it as the current
# one, and the next press goes on.
key_answer() {
    local before start
    before=$(screen)
    start=$(now)
    tmux -S "$socket" send-keys -t 0 "$1"
    while :; do
        local shown
        shown=$(screen)
        if [ "$shown" != "$before" ] && grep -q "ESC/ENTER" <<<"$shown"; then
            break
        fi
        if (($(now) - start > 3000000000)); then
            echo same
            return
        fi
    done
    echo $((($(now) - start) / 1000000))
}

best() { sort -n | head -n 1; }

kez_times=()
vim_times=()
for ((k = 0; k < runs; k++)); do
    kez_times+=("$(first_screen "ESC/ENTER" "cd $work && ./kez ${KEZ_ARGS:-} base.txt changed.txt")")
    if ((peers)); then
        vim_times+=("$(first_screen '"changed.txt"' "cd $work && vim -N -u NONE -d base.txt changed.txt")")
    fi
done
kez_first=$(printf '%s\n' "${kez_times[@]}" | best)
if ((peers)); then
    vim_first=$(printf '%s\n' "${vim_times[@]}" | best)
    printf 'first screen, 160 x 50, %d lines: kez %d ms, vim -d %d ms, ratio %.2f\n' \
        "$lines" "$kez_first" "$vim_first" "$(awk "BEGIN { print $kez_first / $vim_first }")"
else
    printf 'first screen, 160 x 50, %d lines: kez %d ms\n' "$lines" "$kez_first"
fi

keep_open=1 first_screen "ESC/ENTER" "cd $work && ./kez ${KEZ_ARGS:-} base.txt changed.txt" >/dev/null
space=()
pagedown=()
for ((k = 0; k < 10; k++)); do
    space+=("$(key_answer Space)")
    pagedown+=("$(key_answer PageDown)")
done
# The presses that changed the screen, one a line.
timed() { printf '%s\n' "$@" | grep -v same; }
unchanged() { printf '%s\n' "$@" | grep -c same || true; }
printf 'space: best %d ms, worst %d ms; Page Down: best %d ms, worst %d ms (10 presses each, polling included)\n' \
    "$(timed "${space[@]}" | best)" "$(timed "${space[@]}" | sort -n | tail -n 1)" \
    "$(timed "${pagedown[@]}" | best)" "$(timed "${pagedown[@]}" | sort -n | tail -n 1)"
printf 'presses that left the screen as it was: space %d, Page Down %d\n' \
    "$(unchanged "${space[@]}")" "$(unchanged "${pagedown[@]}")"
