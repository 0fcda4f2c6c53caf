#!/usr/bin/env bash
# The release, made twice from this checkout's last commit in two clones
# whose paths differ in length, with different umasks, time zones and
# locales, at different times; then one check per property:
#   1. the two dist/ folders are identical (diffoscope shows where not);
#   2. SHA256SUMS checks;
#   3. the zipped executable runs a dialogue under wine; the web zip's page,
#      opened from the file system and served, passes the page's test in
#      Chromium, Firefox ESR and WebKitGTK, and the one-file page passes its
#      own test, alone, in the same engines;
#   4. each package's program, extracted with dpkg-deb -x, runs a dialogue,
#      under qemu on Debian's libc6 for the other architectures, and each
#      package depends on libc6 alone;
#   5. lintian reports no error and no warning on any package;
#   6. hardening-check passes on the amd64 package's program;
#   7. both manual pages render without a warning;
#   8. the source tarball holds the commit under its prefix folder;
#   9. release.sh writes nothing from a work tree with uncommitted changes;
#  10. nor for an architecture whose Debian libc6 can't be installed beside
#      the machine's (armel on Debian 12), but one line of why.
# Takes minutes: each release runs the Linux and Windows suites.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash deps.sh release
# The browsers, their drivers, wine's server and qemu that the checks start
# end with this script, however it ends, as each test's do in the suite.
if [ -z "${QUORVELANTIMO_CONTAINED:-}" ]; then
    QUORVELANTIMO_CONTAINED=1 exec python3 -B "$here/tests/contain.py" bash "$0" "$@"
fi
# The drivers of the browsers that test the zipped page, as package-lock.json
# pins them: this checkout's own, whether or not the suite ran here.
npm ci --no-audit --no-fund --loglevel=error

work=$(mktemp -d /var/tmp/release-test.XXXXXX)
trap 'WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() {
    echo "release_test: $*" >&2
    failed=1
}

one=$work/a
two=$work/a-much-longer-folder-name/b
git clone --quiet "$here" "$one"
mkdir -p "$(dirname "$two")"
(umask 077 && git clone --quiet "$here" "$two")
# SOURCE_DATE_EPOCH is left for release.sh to take from the commit.
(cd "$one" && env -u SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8 bash -c 'umask 022 && ./release.sh') \
    >"$work/one.log" 2>&1 || { tail -40 "$work/one.log" >&2; fail "release.sh failed in $one"; exit 1; }
sleep 2
(cd "$two" && env -u SOURCE_DATE_EPOCH TZ=Asia/Jakarta LANG=id_ID.UTF-8 LC_ALL= \
    bash -c 'umask 077 && ./release.sh') \
    >"$work/two.log" 2>&1 || { tail -40 "$work/two.log" >&2; fail "release.sh failed in $two"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$one/build/dist-linux/CMakeCache.txt")
zip=quorvelantimo-$version-win32.zip
web_zip=quorvelantimo-$version-web.zip
single=quorvelantimo.html
deb=quorvelantimo_${version}_amd64.deb
# Each other architecture packaged, with qemu's name for it, as its
# toolchain file gives them.
releases=$(bash "$here/cmake/release_architectures.sh")
cross=($releases)
cross_debs=()
for ((i = 0; i < ${#cross[@]}; i += 2)); do
    cross_debs+=("quorvelantimo_${version}_${cross[i]}.deb")
done
tarball=quorvelantimo-$version.tar.gz
dist=$one/dist

# 1. The same bytes, and exactly these files.
listed=$(cd "$dist" && ls -A | sort | tr '\n' ' ')
wanted=$(printf '%s\n' SHA256SUMS "$tarball" "$zip" "$web_zip" "$single" "$deb" "${cross_debs[@]}" | sort | tr '\n' ' ')
[ "$listed" = "$wanted" ] || fail "dist/ holds $listed, not $wanted"
if ! diff -r "$dist" "$two/dist" >/dev/null; then
    fail "the two releases differ:"
    for file in "$dist"/*; do
        cmp -s "$file" "$two/dist/${file##*/}" || diffoscope "$file" "$two/dist/${file##*/}" >&2 || true
    done
fi

# 2. A download checks against its checksums, and every file has one.
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"
[ "$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = \
    "$(printf '%s\n' "$tarball" "$zip" "$web_zip" "$single" "$deb" "${cross_debs[@]}" | sort | tr '\n' ' ')" ] ||
    fail "SHA256SUMS does not list every file of the release"

# Both executables are given a fixture through the suite's own runner,
# which compares the output byte for byte and the status too.
#   dialogue NAME PLATFORM [-DVARIABLE=VALUE ...]
dialogue() {
    local name=$1 platform=$2
    shift 2
    cmake "-DMODEL=python3;-B;$here/tests/model.py;--platform;$platform" "$@" \
        -DINPUT="$here/tests/dialogue/yes_clears.in" \
        -DEXPECTED="$here/tests/dialogue/yes_clears.out" -DSTATUS=0 \
        -DACTUAL="$work/${name// /_}.out" -P "$here/tests/run_dialogue.cmake" >&2 ||
        fail "the $name's dialogue differs from tests/dialogue/yes_clears.out"
}

# 3. The zipped executable under wine, with CR LF line breaks.
mkdir "$work/zip"
(cd "$work/zip" && unzip -q "$dist/$zip")
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine wineboot --init </dev/null >/dev/null 2>&1
dialogue "zipped executable" windows -DEMULATOR=wine \
    -DPROGRAM="$work/zip/quorvelantimo-$version-win32/quorvelantimo.exe"
for text in README.txt LICENSE.txt; do
    file=$work/zip/quorvelantimo-$version-win32/$text
    [ -s "$file" ] && ! grep -q $'[^\r]$' "$file" || fail "$text is missing or has lines not ended by CR LF"
done

# The web zip: the page's folder, what to open and the license, and the page
# opened from where it was unpacked, typed into as a person.
mkdir "$work/web"
(cd "$work/web" && unzip -q "$dist/$web_zip")
page=$work/web/quorvelantimo-$version-web
for file in index.html quorvelantimo.js page.js xterm.css sw.js \
    manifest.webmanifest icon.svg icon-192.png icon-512.png BACA-SAYA.txt LICENSE.txt; do
    [ -s "$page/$file" ] || fail "the web zip has no $file"
done
for text in BACA-SAYA.txt LICENSE.txt; do
    ! grep -q $'[^\r]$' "$page/$text" || fail "the web zip's $text has lines not ended by CR LF"
done
# In each engine the suite runs the page in, as the drivers list them.
engines=$(sed -n 's/^export const engines = \[\(.*\)\];$/\1/p' "$here/tests/web_browsers.mjs" | tr -d '",')
[ -n "$engines" ] || fail "tests/web_browsers.mjs lists no engines"
for engine in $engines; do
    node "$here/tests/web_page.mjs" $engine "$page" "$here/tests/terminal" >&2 ||
        fail "the web zip's page fails the page's test in $engine"
    node "$here/tests/web_single.mjs" $engine "$dist/$single" >&2 ||
        fail "the one-file page fails its test in $engine"
done

# 4. Each package's program, as dpkg would unpack it; the C library is all
# any of them depends on, as Debian's own package names it. The other
# architectures' run under qemu with no -L, as an installed package runs:
# on the loader and C library of that architecture's Debian libc6, which
# deps.sh release installed, and which its users have; the suite ran the
# same build on the cross toolchain's.
dpkg-deb -x "$dist/$deb" "$work/deb"
dialogue "packaged program" posix -DPROGRAM="$work/deb/usr/bin/quorvelantimo"
for ((i = 0; i < ${#cross[@]}; i += 2)); do
    architecture=${cross[i]} emulator=qemu-${cross[i + 1]}
    package=$dist/quorvelantimo_${version}_$architecture.deb
    [ "$(dpkg-deb -f "$package" Architecture)" = "$architecture" ] ||
        fail "$package is not for $architecture"
    dpkg-deb -x "$package" "$work/deb-$architecture"
    dialogue "$architecture package's program" posix -DEMULATOR="$emulator" \
        -DPROGRAM="$work/deb-$architecture/usr/bin/quorvelantimo"
done
for package in "$deb" "${cross_debs[@]}"; do
    depends=$(dpkg-deb -f "$dist/$package" Depends)
    [[ "$depends" =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "$package depends on '$depends', not on libc6 alone"
done

# 5. lintian: informational tags are fine, errors and warnings are not.
for package in "$deb" "${cross_debs[@]}"; do
    tags=$(lintian --allow-root "$dist/$package" 2>&1 | grep -E '^(E|W):' || true)
    [ -z "$tags" ] || fail "lintian on $package: $tags"
done

# 6. Hardened as Debian builds. Two of its checks can't be passed on Debian
# 12 and are read another way: every fortifiable call the program makes is
# proved in bounds at compile time, so none needs a checking variant, which
# hardening-check then takes for no fortification; and Debian 12's own
# start files carry no CET property, so the linker rightly gives the
# program none, though all of its own code is built for it.
hardening-check --nofortify --nocfprotection "$work/deb/usr/bin/quorvelantimo" >"$work/hardening" ||
    fail "hardening-check: $(cat "$work/hardening")"
objdump -d --no-show-raw-insn "$work/deb/usr/bin/quorvelantimo" >"$work/disassembly"
[ "$(awk '/>:$/ { getline; print $2 }' "$work/disassembly" | grep -c endbr64)" -gt 0 ] ||
    fail "no function of the program starts with endbr64: built without -fcf-protection"
grep -q -- '-D_FORTIFY_SOURCE=2' "$one/build/dist-linux/compile_commands.json" ||
    fail "the package's program was not compiled with -D_FORTIFY_SOURCE=2"

# 7. Both manual pages, as man renders them, without a warning.
for page in man1/quorvelantimo.1.gz id/man1/quorvelantimo.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$work/deb/usr/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done

# 8. The source tarball: every file of the commit under its prefix folder.
diff <(tar -tzf "$dist/$tarball" | grep -v '/$') \
    <(git -C "$one" ls-files | sed "s|^|quorvelantimo-$version/|" | sort) >/dev/null ||
    fail "the source tarball does not hold exactly the commit's files under quorvelantimo-$version/"

# 9. A work tree with an uncommitted change makes no release.
echo change >>"$one/README.md"
rm -rf "$one/dist"
if (cd "$one" && ./release.sh) >"$work/dirty.out" 2>"$work/dirty.err"; then
    fail "release.sh made a release from a changed work tree"
fi
[ ! -e "$one/dist" ] && [ "$(wc -l <"$work/dirty.err")" -eq 1 ] && [ ! -s "$work/dirty.out" ] ||
    fail "from a changed work tree release.sh should write nothing and one line of why"

# 10. An architecture whose Debian libc6 can't go beside the machine's makes
# no release, and release.sh says why in one line, before it builds: tried
# with armel's toolchain file set for a release, where the machine's
# archive holds a libc6:armel older than its own libc6 (Debian 12's), or
# none.
own=$(dpkg-query -W -f='${Version}' "libc6:$(dpkg --print-architecture)")
armel=$(LC_ALL=C apt-cache policy libc6:armel | sed -n 's/^  Candidate: //p')
if ! dpkg-query -W -f='${Status}' libc6:armel 2>/dev/null | grep -q 'install ok installed' &&
    { [ -z "$armel" ] || [ "$armel" = "(none)" ] || dpkg --compare-versions "$armel" lt "$own"; }; then
    three=$work/armel
    git clone --quiet "$here" "$three"
    sed -i 's/^set(debian_architecture armel)$/&\nset(debian_release ON)/' "$three/cmake/linux-armel.cmake"
    git -C "$three" -c user.name=test -c user.email=test@example.org commit --quiet -am "armel released"
    if (cd "$three" && ./release.sh) >"$work/armel.out" 2>"$work/armel.err"; then
        fail "release.sh made a release for armel, whose libc6 can't be installed here"
    fi
    reason=$(cat "$work/armel.err")
    [ "$(wc -l <"$work/armel.err")" -eq 1 ] && [[ "$reason" == *armel* ]] &&
        { [ -z "$armel" ] || [ "$armel" = "(none)" ] || [[ "$reason" == *"$armel"*"$own"* ]]; } ||
        fail "for armel release.sh should say in one line why, with both versions, not: $reason"
    [ ! -e "$three/build" ] && [ ! -e "$three/dist" ] && [ ! -s "$work/armel.out" ] ||
        fail "release.sh built or wrote something for armel before it refused"
else
    echo "release_test: libc6:armel can go beside this machine's libc6: the refusal is not tried" >&2
fi

[ "$failed" -eq 0 ] && echo "release_test: the release is reproducible and every check passed"
exit "$failed"
