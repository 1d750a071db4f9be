#!/usr/bin/env bash
# Makes the Debian package from the build tree into a temporary folder, unpacks
# it there (it is never installed on the machine) and runs what it holds.
# Usage: package_test.sh BUILD_DIR VERSION BUILT_PROGRAM
set -euo pipefail
build=$1
version=$2
built=$3

check_version=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package test: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/out/newton_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/newton"
[ -x "$program" ] || fail "no usr/bin/newton in the package"
[ -f "$work/root/usr/share/man/man1/newton.1" ] || fail "no usr/share/man/man1/newton.1 in the package"
[ -f "$work/root/usr/share/bash-completion/completions/newton" ] || fail "no bash completion in the package"

# One pipe session: f(x) = x on [0, 1] in 4 parts, theoretical value 0.5. The
# packaged program is stripped; its screens are the built program's, byte for byte.
session='1\n11\n24\n2\n0\n1\n4\n1\n0.5\n3\n'
printf "$session" | "$program" >"$work/packaged.out" || fail "the packaged program failed"
printf "$session" | "$built" >"$work/built.out"
cmp -s "$work/packaged.out" "$work/built.out" || fail "the packaged program's session differs"
grep -q "Errore Riscontrato =0" "$work/packaged.out" || fail "no report in the session"

# The packaged program draws a run's picture.
"$program" -f x -a 0 -b 1 -n 4 -g "$work/somme.png" </dev/null | grep -q "Grafico salvato in $work/somme.png" ||
  fail "the packaged program wrote no picture"
[ "$(head -c 4 "$work/somme.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "the picture is no PNG"

if [ "$check_version" = 1 ]; then
  [ "$("$program" --version </dev/null)" = "newton $version" ] || fail "--version does not give newton $version"
fi

# The dependencies come from the shared libraries the program links.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgcc-s1 libcairo2 libgmp10 fonts-dejavu-core; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
