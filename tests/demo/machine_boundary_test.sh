#!/usr/bin/env bash
# A machine against the hosts: of the names the host libraries define, the machine's objects use only the
# three host hooks (demo/platform/host_hooks.h), so that a machine knows no host but through the contract.
# Arguments: the machine's objects, then "--", then the host libraries, each possibly a ;-separated list.
set -euo pipefail

machine=()
while [ "$1" != "--" ]; do machine+=("$1"); shift; done
shift
IFS=';' read -r -a machine <<<"$(IFS=';'; echo "${machine[*]}")"
IFS=';' read -r -a hosts <<<"$(IFS=';'; echo "$*")"

defined() { nm -g --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBRGW]$/ {print $3}' | sort -u; }
undefined() { nm -g --undefined-only "$@" 2>/dev/null | awk '{print $NF}' | sort -u; }
hooks=$(printf '%s\n' _Z17host_on_key_checkv _Z18host_on_mouse_callv _Z17host_on_text_modev | sort)

crossing=$(comm -12 <(undefined "${machine[@]}") <(defined "${hosts[@]}"))
if [ -z "$crossing" ]; then
  echo "machine_boundary_test: the machine calls none of the hooks; are these the right files?" >&2
  exit 1
fi
beyond=$(comm -23 <(echo "$crossing") <(echo "$hooks"))
if [ -n "$beyond" ]; then
  echo "host names the machine uses beyond the host hooks:" >&2
  echo "$beyond" | c++filt >&2
  exit 1
fi
