#!/usr/bin/env bash
# A machine against the hosts, both ways: of the names the host libraries define, the machine's objects
# use only the three host hooks (demo/platform/host_hooks.h), so that a machine knows no host but through
# the contract; and of the names the machine defines, the hosts use only those of its adapter (the object
# built from *_adapter.cpp, demo/platform/machine_adapter.h), so that a host reaches no machine but
# through it. Arguments: the machine's objects, then "--", then the host libraries or objects, each
# possibly a ;-separated list. A DOS build's objects are read as well as a native one's.
set -euo pipefail

machine=()
while [ "$1" != "--" ]; do machine+=("$1"); shift; done
shift
IFS=';' read -r -a machine <<<"$(IFS=';'; echo "${machine[*]}")"
IFS=';' read -r -a hosts <<<"$(IFS=';'; echo "$*")"

defined() { nm -g --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBRGW]$/ {print $3}' | sort -u; }
undefined() { nm -g --undefined-only "$@" 2>/dev/null | awk '{print $NF}' | sort -u; }
hooks=$(printf '%s\n' _Z17host_on_key_checkv _Z18host_on_mouse_callv _Z17host_on_text_modev | sort)

adapter=()
for f in "${machine[@]}"; do case $f in *_adapter.cpp.o | *_adapter.cpp.obj) adapter+=("$f") ;; esac; done
if [ ${#adapter[@]} -ne 1 ]; then
  echo "machine_boundary_test: no single adapter object among the machine's files" >&2
  exit 1
fi

failed=0
crossing=$(comm -12 <(undefined "${machine[@]}") <(defined "${hosts[@]}"))
if [ -z "$crossing" ]; then
  echo "machine_boundary_test: the machine calls none of the hooks; are these the right files?" >&2
  exit 1
fi
beyond=$(comm -23 <(echo "$crossing") <(echo "$hooks"))
if [ -n "$beyond" ]; then
  echo "host names the machine uses beyond the host hooks:" >&2
  echo "$beyond" | c++filt >&2
  failed=1
fi

reached=$(comm -12 <(undefined "${hosts[@]}") <(defined "${machine[@]}"))
if [ -z "$reached" ]; then
  echo "machine_boundary_test: the hosts use none of the adapter; are these the right files?" >&2
  exit 1
fi
past=$(comm -23 <(echo "$reached") <(defined "${adapter[@]}"))
if [ -n "$past" ]; then
  echo "machine names the hosts use beyond the machine's adapter:" >&2
  echo "$past" | c++filt >&2
  failed=1
fi
exit $failed
