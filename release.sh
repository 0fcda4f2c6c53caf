#!/usr/bin/env bash
# Makes the release of the checked-out commit in dist/, from scratch:
#   quorvelantimo-VERSION-win32.zip   the Windows executable the suite tested
#   quorvelantimo_VERSION_amd64.deb   the tested Linux build, for Debian
#   quorvelantimo_VERSION_ARCH.deb    the same, cross-built and tested under
#                                     qemu, for each architecture whose
#                                     toolchain file says debian_release
#   quorvelantimo-VERSION-web.zip     the web page's folder, tested in
#                                     Chromium, Firefox ESR and WebKitGTK
#   quorvelantimo.html                the same page as one file, to pass on
#   quorvelantimo-VERSION.tar.gz      the commit's source
#   SHA256SUMS                        over all the others
# The same commit gives the same bytes, whoever builds it, wherever and
# whenever: times come from SOURCE_DATE_EPOCH, the commit's time unless set.
set -euo pipefail
cd "$(dirname "$0")"
# CTest's tests at once, in every suite the release runs, workflows and
# cross suites alike: one per core this process may use (the presets can't
# count cores), so that on one core each test has the whole of it.
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL

# The artefacts must be those of a commit, so nothing is made from a work
# tree that differs from one.
command -v git >/dev/null || bash deps.sh release
if ! status=$(git status --porcelain 2>/dev/null); then
    echo "release.sh: not a git checkout: a release is made from a commit" >&2
    exit 1
fi
if [ -n "$status" ]; then
    echo "release.sh: the work tree has uncommitted changes: commit them, or stash them, first" >&2
    exit 1
fi

bash deps.sh release

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# Nothing of the builder's own settings may reach the bytes.
export TZ=UTC LC_ALL=C.UTF-8
unset LANGUAGE
umask 022

# The architectures people install upstream packages on, beside amd64:
# those whose toolchain file says so.
releases=$(bash cmake/release_architectures.sh)
cross_architectures=($(cut -d' ' -f1 <<<"$releases"))

rm -rf build/dist-linux build/dist-windows build/dist-web "${cross_architectures[@]/#/build/dist-linux-}" dist
cmake --workflow --preset dist-linux
cmake --workflow --preset dist-windows
# The page's terminal, exactly as package-lock.json pins it.
npm ci --no-audit --no-fund --loglevel=error
cmake --workflow --preset dist-web
# Each from its architecture's own suite presets, in a folder of the
# release's; CPack names the architecture (package/CMakeLists.txt). The
# presets are named from Debian's name for it, as its toolchain file is
# (lint.presets holds both to it).
for architecture in "${cross_architectures[@]}"; do
    folder=build/dist-linux-$architecture
    cmake --preset "linux-$architecture" -B "$folder"
    cmake --build "$folder"
    ctest --preset "linux-$architecture" --test-dir "$folder"
    (cd "$folder" && cpack -G DEB)
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist-linux/CMakeCache.txt)
mkdir dist
cp "build/dist-windows/quorvelantimo-$version-win32.zip" "build/dist-web/quorvelantimo-$version-web.zip" \
    "build/dist-linux/quorvelantimo_${version}_amd64.deb" dist/
for architecture in "${cross_architectures[@]}"; do
    cp "build/dist-linux-$architecture/quorvelantimo_${version}_$architecture.deb" dist/
done
# The page as one file, as its suite tested it: what a student passes on.
cp build/dist-web/quorvelantimo.html dist/
# Fixed times, permissions and order in the zip, whatever the generator left.
for zip in "dist/quorvelantimo-$version-win32.zip" "dist/quorvelantimo-$version-web.zip"; do
    strip-nondeterminism --type zip --timestamp "$SOURCE_DATE_EPOCH" "$zip"
done
# git archive stamps every entry with the commit's time; the modes come from
# the repository, not from the builder's umask, and gzip -n writes no time.
git -c tar.umask=0022 archive --format=tar --prefix="quorvelantimo-$version/" HEAD |
    gzip -9n >"dist/quorvelantimo-$version.tar.gz"
(cd dist && sha256sum "quorvelantimo-$version-win32.zip" "quorvelantimo-$version-web.zip" \
    quorvelantimo.html \
    quorvelantimo_"${version}"_*.deb \
    "quorvelantimo-$version.tar.gz" >SHA256SUMS)
echo "release.sh: dist/ holds the release of $(git rev-parse --short HEAD):"
(cd dist && cat SHA256SUMS)
