#!/usr/bin/env bash
# The README's two commands as a newcomer meets them: a plain Debian 12 root
# with apt and git and nothing else, this checkout's last commit cloned into
# it, and then, as root with a clean environment:
#   1. ./run.sh answers a piped dialogue with the right result line;
#   2. ./test.sh passes;
#   3. neither has left anything in git status.
# Takes a few minutes: every package the suite needs is installed there anew.
# Needs root, for the chroot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash deps.sh fresh

# The machine's own package mirror, as its apt sources name it.
sources=
for candidate in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    if [ -s "$candidate" ] && grep -qv '^[[:space:]]*\(#\|$\)' "$candidate"; then
        sources=$candidate
        break
    fi
done
if [ -z "$sources" ]; then
    echo "fresh_machine: no apt sources on this machine to take the mirror from" >&2
    exit 1
fi

root=$(mktemp -d /var/tmp/fresh-debian.XXXXXX)
trap 'rm -rf --one-file-system "$root"' EXIT

mmdebstrap --quiet --variant=apt --include=git bookworm "$root" "$sources"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The network's own settings come along as the name server does: where this
# machine's traffic passes a proxy that signs with a certificate authority of
# its own, Node (npm, for the web page's terminal) must trust it there too.
extra_ca=
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    cat /usr/local/share/ca-certificates/*.crt >"$root/etc/network-ca.pem"
    extra_ca=/etc/network-ca.pem
fi
git clone --quiet "$PWD" "$root/root/quorvelantimo"
# The result line the dialogue must give, as the model writes it: the fresh
# root has no Python until ./test.sh installs it.
eval "$(python3 -B tests/model.py --texts=shell)"
# shellcheck disable=SC2059 # the model's result line is the format
printf "$result\n" 3 4 81 >"$root/root/run.expected"

cat >"$root/root/newcomer.sh" <<'NEWCOMER'
set -euo pipefail
cd /root/quorvelantimo
printf '3 4\nn\n' | ./run.sh >/root/run.out
if ! grep -qxF -f /root/run.expected /root/run.out; then
    echo "fresh_machine: ./run.sh did not give the result line; it wrote:" >&2
    cat /root/run.out >&2
    exit 1
fi
./test.sh
left=$(git status --porcelain)
if [ -n "$left" ]; then
    echo "fresh_machine: the commands left the work tree unclean:" >&2
    echo "$left" >&2
    exit 1
fi
echo "fresh_machine: both commands work on a plain Debian root"
NEWCOMER

# A mount namespace of its own, so that nothing mounted for the chroot is
# seen outside it or outlives it.
unshare --mount --pid --fork --propagation private bash -c '
    set -e
    root=$1
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ${2:+NODE_EXTRA_CA_CERTS=$2} bash /root/newcomer.sh
' fresh "$root" "$extra_ca"
