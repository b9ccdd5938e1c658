#!/usr/bin/env bash
# The demo's core libraries against the platform: they define nothing that the platform defines, and of
# the platform's names they use only those the display and input services define (services.h).
# Arguments: the core's static libraries, then "--", then the platform's objects and libraries, each
# argument possibly a ;-separated list; the services' object is the one built from services.cpp.
set -euo pipefail

core=()
while [ "$1" != "--" ]; do core+=("$1"); shift; done
shift
IFS=';' read -r -a platform <<<"$(IFS=';'; echo "$*")"

# Strong definitions (text, data, bss, read-only) and undefined references, one mangled name a line.
defined() { nm -g --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBRG]$/ {print $3}' | sort -u; }
undefined() { nm -g --undefined-only "$@" 2>/dev/null | awk '{print $NF}' | sort -u; }

services=()
for f in "${platform[@]}"; do case $f in *services.cpp.o) services+=("$f") ;; esac; done
if [ ${#services[@]} -ne 1 ]; then
  echo "core_boundary_test: no single services object among the platform's files" >&2
  exit 1
fi

failed=0
both=$(comm -12 <(defined "${core[@]}") <(defined "${platform[@]}"))
if [ -n "$both" ]; then
  echo "defined by both the core and the platform:" >&2
  echo "$both" | c++filt >&2
  failed=1
fi
crossing=$(comm -12 <(undefined "${core[@]}") <(defined "${platform[@]}"))
beyond=$(comm -23 <(echo "$crossing" | sed '/^$/d') <(defined "${services[@]}"))
if [ -n "$beyond" ]; then
  echo "platform names the core uses beyond the services:" >&2
  echo "$beyond" | c++filt >&2
  failed=1
fi
if [ -z "$crossing" ]; then
  echo "core_boundary_test: the core uses none of the services; are these the right files?" >&2
  failed=1
fi
exit $failed
