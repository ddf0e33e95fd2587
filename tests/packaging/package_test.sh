#!/usr/bin/env bash
# The player as a user installs it:
#   package_test.sh install <build>  `cmake --install` into a fresh prefix: the files in their
#                                    places, the desktop entry and the metainfo valid
#   package_test.sh deb <build>      `cpack -G DEB`: computed dependencies and recommends; the
#                                    package unpacked into a throwaway root starts offscreen on
#                                    the silent device and writes its settings to the XDG folder,
#                                    nothing into the tree
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
player_pid=
cleanup() {
  [ -n "$player_pid" ] && kill -KILL "$player_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expect_files() {
  local prefix=$1
  for file in bin/tavelo \
      lib/tavelo/Plug-ins/ffmpeg.so lib/tavelo/Plug-ins/ffmpeg/decoder.so \
      lib/tavelo/Plug-ins/midi.so lib/tavelo/Plug-ins/midi/synth.so lib/tavelo/Plug-ins/net/download.so \
      share/applications/org.tavelo.Tavelo.desktop share/metainfo/org.tavelo.Tavelo.metainfo.xml \
      share/man/man1/tavelo.1 share/icons/hicolor/scalable/apps/tavelo.svg \
      share/icons/hicolor/16x16/apps/tavelo.png share/icons/hicolor/256x256/apps/tavelo.png; do
    [ -f "$prefix/$file" ] || fail "$file is not installed under $prefix"
  done
  if [ -f "$build/bin/Help.pdf" ]; then
    [ -f "$prefix/share/doc/tavelo/Help.pdf" ] || fail "Help.pdf is not installed"
  fi
}

check_install() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  expect_files "$work/prefix"
  file "$work/prefix/share/icons/hicolor/48x48/apps/tavelo.png" | grep -q "48 x 48" || fail "the 48 px icon is not 48 px"
  desktop-file-validate "$work/prefix/share/applications/org.tavelo.Tavelo.desktop"
  appstreamcli validate --no-net "$work/prefix/share/metainfo/org.tavelo.Tavelo.metainfo.xml"
  man -l "$work/prefix/share/man/man1/tavelo.1" 2>&1 >/dev/null | grep . && fail "the man page has faults"
  echo "installed tree complete and valid"
}

# Waits until the running player has loaded the installed MIDI plug-in (late in its start-up).
wait_for_plugins() {
  local root=$1
  for _ in $(seq 300); do
    kill -0 "$player_pid" 2>/dev/null || fail "the installed player ended by itself"
    grep -q "$root/usr/lib/tavelo/Plug-ins/midi.so" "/proc/$player_pid/maps" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the installed player did not load its plug-ins from $root/usr/lib/tavelo/Plug-ins"
}

check_deb() {
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
  local deb
  deb=$(ls "$work"/deb/tavelo_*.deb)
  for library in libqt6widgets6 libcurl4 libfluidsynth3; do
    dpkg-deb -f "$deb" Depends | grep -q "$library" || fail "$library is not among the computed dependencies: $(dpkg-deb -f "$deb" Depends)"
  done
  dpkg-deb -f "$deb" Depends | grep -q "qt6-qpa-plugins" || fail "Qt's platform plug-ins are not a dependency"
  dpkg-deb -f "$deb" Recommends | grep -q "lame" || fail "the encoders are not recommended"
  dpkg -x "$deb" "$work/root"
  expect_files "$work/root/usr"

  mkdir -p "$work/home" "$work/config" "$work/runtime"
  chmod 700 "$work/runtime"
  touch "$work/before-start"
  sleep 1  # file times have a granularity; anything the player writes must be newer
  # A clean environment, but a sanitizer build keeps its sanitizers' options (suppressions).
  env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
      PULSE_SERVER="unix:$work/no-sound-server" QT_QPA_PLATFORM=offscreen \
      ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
      "$work/root/usr/bin/tavelo" \
      >"$work/player.log" 2>&1 &
  player_pid=$!
  wait_for_plugins "$work/root"
  kill -TERM "$player_pid"
  local status=0
  wait "$player_pid" || status=$?
  player_pid=
  [ "$status" -eq 0 ] || { cat "$work/player.log" >&2; fail "the player exited with $status after SIGTERM"; }
  [ -f "$work/config/tavelo/Settings.ini" ] || fail "no Settings.ini in XDG_CONFIG_HOME/tavelo"
  [ -d "$work/config/tavelo/RLists" ] || fail "no RLists in XDG_CONFIG_HOME/tavelo"
  local written
  written=$(find "$work/root" -newer "$work/before-start")
  [ -z "$written" ] || fail "the player wrote into the installed tree: $written"
  echo "package $(basename "$deb") runs from a temporary root; settings in the XDG folder"
}

case $mode in
  install) check_install ;;
  deb) check_deb ;;
  *) fail "unknown mode $mode" ;;
esac
