#!/usr/bin/env bash
# The program is built hardened: usage hardening_test.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "hardening_test: $*" >&2; exit 1; }
readelf -h "$program" | grep -q 'Type:.*DYN' || fail "not a position-independent executable"
readelf -l "$program" | grep -q GNU_RELRO || fail "no read-only relocations (relro)"
readelf -d "$program" | grep -q -E 'BIND_NOW|FLAGS.*NOW' || fail "relocations not bound at start (now)"
symbols=$(nm -D --undefined-only "$program")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -q -E '__[a-z]+_chk' <<<"$symbols" || fail "no checked C library calls (_FORTIFY_SOURCE)"
