# Shared by the end-to-end scripts that run the game with the frame-event
# probe (frame_events.c), sourced: waits for what the game did, never for a
# time. The caller sets $events and $keys (the probe's two logs, named to the
# game by KV_FRAME_EVENTS and KV_KEY_EVENTS), $game_pid and a fail function.
# Every wait ends as soon as its condition holds; its limit (a minute) only
# ends one that never would.

# probe_env: the variables that start the game with the probe, for env.
probe_env() { echo "LD_PRELOAD=$probe KV_FRAME_EVENTS=$events KV_KEY_EVENTS=$keys"; }

# passes: main-loop passes so far; swaps: pictures shown so far.
passes() { tr -cd d <"$events" | wc -c; }
swaps() { tr -cd s <"$events" | wc -c; }

# probe_wait WHAT CONDITION...: until CONDITION holds; fails naming WHAT after a minute, or when the
# game has ended.
probe_wait() {
    what=$1
    shift
    probe_tries=0
    until "$@"; do
        probe_tries=$((probe_tries + 1))
        [ $probe_tries -gt 600 ] && fail "no $what within a minute"
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $what"
        sleep 0.1
    done
}

# wait_passes N: until N more passes of the main loop have begun.
passes_reached() { [ "$(passes)" -ge "$probe_target" ]; }
wait_passes() {
    probe_target=$(($(passes) + $1))
    probe_wait "$1 more passes of the main loop" passes_reached
}

# events_after MARK: the frame events since MARK (a byte count of the log).
events_after() { tail -c +$(($1 + 1)) "$events"; }
events_mark() { stat -c %s "$events"; }

# wait_events MARK PATTERN: until the frame events since MARK match the grep PATTERN, e.g. 'P.*s.*d'
# (the pause began, then a picture was shown and the next pass began).
events_match() { events_after "$probe_mark" | grep -q "$probe_pattern"; }
wait_events() {
    probe_mark=$1 probe_pattern=$2
    probe_wait "'$2' in the frame events" events_match
}

# wait_shown MARK: until a picture shown after MARK is on the screen: a swap, then the pass after it
# (which has drained the events, so the picture's requests have gone to the X server).
wait_shown() { wait_events "$1" 's.*d'; }

# key_name KEY: the probe's name of an xdotool key (z, return, f11, up), modifiers dropped.
key_name() { echo "${1##*+}" | tr 'A-Z' 'a-z'; }

# keys_mark: the key log's length in lines; key_after MARK LINE: LINE logged after MARK.
keys_mark() { wc -l <"$keys"; }
key_logged() { tail -n +$((probe_key_mark + 1)) "$keys" | grep -qx "$probe_key_line"; }
wait_key() {
    probe_key_mark=$1 probe_key_line=$2
    probe_wait "'$2' in the key log" key_logged
}

# press KEY: KEY held down until a frame of play has sampled it down, then up until one has sampled
# it up: one press as the game's buttons count it, whatever the load.
press() {
    m=$(keys_mark)
    xdotool keydown "$1"
    wait_key "$m" "saw down $(key_name "$1")"
    m=$(keys_mark)
    xdotool keyup "$1"
    wait_key "$m" "saw up $(key_name "$1")"
}

# tap KEY: KEY (with its modifiers, e.g. alt+Return) pressed and released; returns once the game's
# event drain has taken the press. For keys the game acts on as events (P, F11), also in a pause.
tap() {
    m=$(keys_mark)
    xdotool key "$1"
    wait_key "$m" "took down $(key_name "$1")"
}
