#!/usr/bin/env bash
# deps.sh release refuses, in one line naming both versions and before it
# installs anything, an architecture whose Debian libc6 can't go beside the
# machine's own, and installs one that can. The package tools are stand-ins
# on PATH that answer as a machine with that archive would; the versions
# are compared by the real dpkg.
#   release_refusal.sh DEPS_SH RELEASE_ARCHITECTURES_SH
set -euo pipefail
deps=$1
architectures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
own=2.36-9+deb12u15

# A tree with deps.sh and a single toolchain file, armel's, set for a release.
mkdir -p "$work/tree/cmake" "$work/bin"
cp "$deps" "$work/tree/deps.sh"
cp "$architectures" "$work/tree/cmake/release_architectures.sh"
printf '%s\n' 'set(cross_triplet arm-linux-gnueabi)' 'set(qemu_name arm)' \
    'set(debian_architecture armel)' 'set(debian_release ON)' >"$work/tree/cmake/linux-armel.cmake"

# Everything is installed but libc6:armel; the archive's candidate for it is
# $CANDIDATE; what apt-get is asked to install is written to $work/installed.
stub() { printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1" && chmod +x "$work/bin/$1"; }
stub id 'echo 0'
stub dpkg-query "case \"\$*\" in
*Version*) echo $own ;;
*libc6:armel) exit 1 ;;
*) echo 'install ok installed' ;;
esac"
stub dpkg "case \"\$1\" in
--print-architecture) echo amd64 ;;
--print-foreign-architectures) echo armel ;;
--compare-versions) exec $(command -v dpkg) \"\$@\" ;;
esac"
stub apt-cache 'printf "%s:\n  Installed: (none)\n  Candidate: %s\n" "$2" "$CANDIDATE"'
stub apt-get "[ \"\$1\" = update ] || echo \"\$*\" >>$work/installed"

failed=0
# candidate  refused: the pattern of its line, or "" where it is installed
cases=(
    2.36-9+deb12u14 "*armel*libc6:armel*2.36-9+deb12u14*$own*" # older: Debian 12's armel
    "(none)" "*armel*no libc6:armel*"                          # not in the archive at all
    "$own" ""                                                  # the machine's version
    2.36-9+deb12u16 ""                                         # newer: apt upgrades both
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    candidate=${cases[i]} refusal=${cases[i + 1]}
    rm -f "$work/installed"
    status=0
    CANDIDATE=$candidate PATH="$work/bin:$PATH" bash "$work/tree/deps.sh" release \
        >"$work/out" 2>"$work/err" || status=$?
    if [ -n "$refusal" ]; then
        if [ "$status" -eq 0 ] || [ "$(wc -l <"$work/err")" -ne 1 ] || [[ "$(cat "$work/err")" != $refusal ]] ||
            [ -e "$work/installed" ]; then
            echo "libc6:armel at $candidate: expected one line like '$refusal', status 1 and" \
                "nothing installed; got status $status, installed '$(cat "$work/installed" 2>/dev/null)':" >&2
            cat "$work/err" >&2
            failed=1
        fi
    elif [ "$status" -ne 0 ] || ! grep -qw 'libc6:armel' "$work/installed" 2>/dev/null; then
        echo "libc6:armel at $candidate: expected it installed; got status $status:" >&2
        cat "$work/err" >&2
        failed=1
    fi
done
exit "$failed"
