#!/usr/bin/env bash
# The libFuzzer options of each fuzz target, sourced by fuzz.sh and
# fuzz_ci.sh: a dictionary for the targets that read a text format, and a
# largest input big enough to reach the program's own limits (the 50 saved
# tables or stations, the 1,000 and 5,000 events the online client queues).
# fuzz_options TARGET prints them.
FUZZ_DICT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/fuzz/dict"
export FUZZ_DICT_DIR
fuzz_options() {
  local len
  case $1 in
    games_file)       len=262144 ;;  # 5 games x 50 saved tables
    streams_file)     len=65536 ;;   # 50 stations with long names
    server_messages)  len=524288 ;;  # over 5,000 lines of messages
    archery_messages) len=262144 ;;  # over 1,000 game messages
    settings_file|account_file|language_file|word_list|voice_catalog) len=65536 ;;
    radio_station|station_headers|public_host) len=16384 ;;
    radio_audio)      len=131072 ;;  # past the decoder's 64 KiB probe
    voice_frames)     len=65536 ;;
    key_reader)       len=8192 ;;
    *)                len=65536 ;;
  esac
  printf -- '-max_len=%s' "$len"
  if [ -f "$FUZZ_DICT_DIR/$1.dict" ]; then printf -- ' -dict=%s' "$FUZZ_DICT_DIR/$1.dict"; fi
  printf '\n'
}

# Where a run's own files go: the targets save the files they read (with the
# program's fsync on every save), which on a disk costs most of an input's
# time; in memory they run about three times as fast. A small /dev/shm (a
# container's 64 MiB) is passed over: a full one would fail the targets' saves.
fuzz_scratch() {
  local free
  free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
  if [ -w /dev/shm ] && [ "${free:-0}" -ge 1048576 ]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi
}
