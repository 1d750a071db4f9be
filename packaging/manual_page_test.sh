#!/usr/bin/env bash
# The manual page formats without a single warning: usage manual_page_test.sh PAGE
set -euo pipefail
warnings=$(groff -man -ww -z "$1" 2>&1)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
