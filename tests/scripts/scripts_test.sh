#!/usr/bin/env bash
# The set-up and play scripts against stand-ins for dpkg, apt-get, sudo, cmake and the game, in
# a copy of the scripts: what set-up asks apt-get for, and what play.sh tells the shell.
set -u
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/build/data" "$work/bin"
cp -r "$src/scripts" "$work/repo/"
cat >"$work/bin/dpkg" <<'STUB'
#!/bin/sh
# "Installed" unless named in MISSING.
for m in $MISSING; do [ "$m" = "$2" ] && exit 1; done
exit 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$APT_LOG"
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\nexit "$GAME_STATUS"\n' >"$work/repo/build/vyr"
chmod +x "$work/bin/"* "$work/repo/build/vyr"
export PATH="$work/bin:$PATH" APT_LOG="$work/apt.log"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Set-up: only the missing packages, nothing upgraded, no recommended extras; nothing at all
# when every package is there.
while IFS='|' read -r missing want; do
    rm -f "$APT_LOG"
    MISSING="$missing" "$work/repo/scripts/setup.sh" || fail "setup.sh failed with MISSING='$missing'"
    got="$(grep -E '(^| )install ' "$APT_LOG" 2>/dev/null)"
    if [ -z "$want" ]; then
        [ ! -s "$APT_LOG" ] || fail "apt-get called with nothing missing: $(cat "$APT_LOG")"
        continue
    fi
    grep -qx 'update -qq' "$APT_LOG" || fail "no apt-get update before installing '$missing'"
    for flag in --no-install-recommends --no-upgrade -y; do
        case " $got " in *" $flag "*) ;; *) fail "install of '$missing' without $flag: $got" ;; esac
    done
    names="$(echo "$got" | tr ' ' '\n' | grep -v '^-' | grep -vx install | tr '\n' ' ')"
    [ "$names" = "$want " ] || fail "installed '$names' instead of '$want' when '$missing' is missing"
done <<'CASES'
|
xvfb|xvfb
clang xdotool|xdotool clang
CASES

# Play: the game's quit codes are success; a fatal error's code is named.
while IFS='|' read -r status want_status want_text; do
    out="$(GAME_STATUS="$status" MISSING="" "$work/repo/scripts/play.sh" 2>&1 >/dev/null)"
    got=$?
    [ "$got" = "$want_status" ] || fail "game status $status: play.sh gave $got, not $want_status"
    case "$out" in *"$want_text"*) ;; *) fail "game status $status: said '$out', not '$want_text'" ;; esac
    [ "$want_status" != 0 ] || [ -z "$out" ] || fail "game status $status: said '$out' on success"
done <<'CASES'
0|0|
16|0|
83|0|
10|10|fatal error
255|255|fatal error while starting up
30|30|no display device
3|3|status 3
CASES

[ "$failures" -eq 0 ] && echo "scripts: all cases hold"
[ "$failures" -eq 0 ]
