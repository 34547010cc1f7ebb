#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: unpacked into a scratch folder, its
# rts86 runs the demo; its dependencies are those of the binary; the kit and the
# examples it carries assemble into a program that runs as the built-in demo does.
# Usage: package-test.sh PACKAGE_FOLDER VERSION NASM BUILT_RTS86
set -euo pipefail
package_dir=$1 version=$2 nasm=$3 built=$4
scratch=$(mktemp -d /tmp/rts86-package-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

debs=("$package_dir"/rts86_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "no package rts86_${version}_*.deb in $package_dir"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = rts86 ] || fail "the package is not named rts86"

dpkg-deb -x "$deb" "$scratch/unpacked"
usr=$scratch/unpacked/usr
for file in bin/rts86 share/man/man1/rts86.1 share/bash-completion/completions/rts86 \
            share/rts86/clients/rts86.inc share/rts86/clients/README.md \
            share/rts86/examples/demo.asm share/rts86/examples/demo.src; do
  [ -f "$usr/$file" ] || fail "the package lacks $file"
done

cd "$scratch"
[ "$("$usr/bin/rts86" --version)" = "rts86 $version" ] || fail "--version"
"$usr/bin/rts86" --run demo </dev/null >demo.out 2>demo.err || fail "the demo ended with $?"
printf '5! = 120\r\narea x 1000 = 35784\r\nHello, world        \r\nfib sum = 376\r\n' >demo.expected
cmp demo.out demo.expected || fail "the demo's output"
[ ! -s demo.err ] || fail "the demo wrote to stderr: $(cat demo.err)"

# The installed kit and example make the demo again.
"$nasm" -f bin -w+error -I "$usr/share/rts86/clients/" -o DEMO.EXE "$usr/share/rts86/examples/demo.asm"
"$usr/bin/rts86" --run DEMO.EXE </dev/null >kit.out || fail "the assembled demo ended with $?"
cmp kit.out demo.expected || fail "the assembled demo's output"
# The package's binary is the build's.
"$built" --run demo </dev/null | cmp - demo.expected || fail "the built rts86's demo"
echo "package $deb: ok"
