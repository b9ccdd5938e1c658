#!/usr/bin/env bash
# skipconv when reading or writing fails part-way, when it is killed, when two conversions race for one
# name and when its output is a stream: the old output (or the picture itself) stays byte for byte, no
# temporary file is left, and a failure is "File error." with status 1; a name of standard output is
# written through it.
# Usage: output_faults_test.sh SKIPCONV MAKE_PICTURE_PY
set -uo pipefail
skipconv=$(realpath "$1")
make_picture=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/skipconv-faults-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# Reports a failed check and counts it.
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Checks that file $1 holds exactly the bytes of file $2.
same_bytes() {
  cmp -s "$1" "$2" || fail "$3: $1 differs from $2"
}

# Checks that folder $1 holds exactly the names $2... (no temporary file left behind).
only_names() {
  local folder=$1
  shift
  local got expected
  got=$(cd "$folder" && ls -A | sort | tr '\n' ' ')
  expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$got" = "$expected" ] || fail "$folder holds [$got], expected [$expected]"
}

# Runs skipconv with the rest of the arguments in folder $1; sets status, out (stdout) and err (stderr).
run_in() {
  local folder=$1
  shift
  (cd "$folder" && "$@" >"$work/stdout" 2>"$work/stderr")
  status=$?
  out=$(cat "$work/stdout")
  err=$(cat "$work/stderr")
}

# Checks a "File error." ending: status 1, the line on standard output and `reason` in the reason.
expect_file_error() {
  local what=$1 reason=$2
  [ "$status" -eq 1 ] || fail "$what: status $status, expected 1 (stderr: $err)"
  grep -qx 'File error.' <<<"$out" || fail "$what: no \"File error.\" on standard output"
  grep -qF -- "$reason" <<<"$err" || fail "$what: reason \"$err\" does not say \"$reason\""
}

# Pictures: big.pcx converts to a sprite of about a megabyte, small.pcx and other.pcx to small ones.
python3 "$make_picture" "$work/big.pcx" 256 4096 1
python3 "$make_picture" "$work/small.pcx" 40 30 2
python3 "$make_picture" "$work/other.pcx" 50 20 3
"$skipconv" "$work/big.pcx" "$work/big.spr" >/dev/null || fail "big.pcx does not convert"
"$skipconv" "$work/small.pcx" "$work/small.spr" >/dev/null || fail "small.pcx does not convert"
"$skipconv" "$work/other.pcx" "$work/other.spr" >/dev/null || fail "other.pcx does not convert"

# A fresh folder $1 holding a copy of the pictures and old.spr, an existing output (the small sprite).
fresh_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cp "$work/big.pcx" "$work/small.pcx" "$1/"
  cp "$work/small.spr" "$1/old.spr"
}

# --- A write that fails part-way: a file size limit of 100 blocks (51,200 bytes) ---
fresh_folder "$work/limit"
run_in "$work/limit" bash -c "ulimit -f 100; exec '$skipconv' big.pcx old.spr"
expect_file_error "size limit, existing output" "old.spr: cannot write: File too large"
same_bytes "$work/limit/old.spr" "$work/small.spr" "size limit, existing output"
only_names "$work/limit" big.pcx small.pcx old.spr

run_in "$work/limit" bash -c "ulimit -f 100; exec '$skipconv' big.pcx big.pcx"
expect_file_error "size limit, onto its own name" "big.pcx: cannot write: File too large"
same_bytes "$work/limit/big.pcx" "$work/big.pcx" "size limit, onto its own name"
only_names "$work/limit" big.pcx small.pcx old.spr

# --- Reads that fail: every read of the picture from the Nth on fails with EIO ---
# The first read of the picture is found by tracing a run: the reads after the picture's openat.
first_picture_read() {
  strace -f -qq -e trace=openat,read -o "$work/trace" "$skipconv" "$1" "$work/trace.spr" >/dev/null 2>&1
  awk -v name="$1" '/^[0-9]+ +read\(/ { reads++ } index($0, "openat(") && index($0, name) && !seen { seen = 1; print reads + 1 }' \
    "$work/trace"
}
if command -v strace >/dev/null; then
  fresh_folder "$work/eio"
  first=$(cd "$work/eio" && first_picture_read big.pcx)
  for when in "$first" "$((first + 3))"; do
    run_in "$work/eio" strace -f -qq -o /dev/null -e trace=read -e inject=read:error=EIO:when="$when+" \
      "$skipconv" big.pcx old.spr
    expect_file_error "read $when fails" "big.pcx: cannot read: Input/output error"
    same_bytes "$work/eio/old.spr" "$work/small.spr" "read $when fails"
    run_in "$work/eio" strace -f -qq -o /dev/null -e trace=read -e inject=read:error=EIO:when="$when+" \
      "$skipconv" big.pcx big.pcx
    expect_file_error "read $when fails, onto its own name" "big.pcx: cannot read: Input/output error"
    same_bytes "$work/eio/big.pcx" "$work/big.pcx" "read $when fails, onto its own name"
    only_names "$work/eio" big.pcx small.pcx old.spr
  done
else
  fail "strace is not installed"
fi

# --- Killed while writing: every write slowed by 0.2 s, the program killed after 0.3 s ---
# Converts big.pcx onto old.spr in folder $2 and sends signal $1 part-way; sets status to how it ended.
kill_while_writing() {
  (cd "$2" && exec strace -qq -o /dev/null -e trace=write -e inject=write:delay_enter=200000 \
    "$skipconv" big.pcx old.spr >/dev/null 2>&1) &
  local tracer=$!
  sleep 0.3
  local child
  child=$(pgrep -P "$tracer" | head -n 1)
  [ -n "$child" ] && kill -s "$1" "$child"
  { wait "$tracer"; } 2>/dev/null
  status=$?
}
for signal in KILL TERM; do
  fresh_folder "$work/kill"
  kill_while_writing "$signal" "$work/kill"
  same_bytes "$work/kill/old.spr" "$work/small.spr" "killed with SIG$signal"
  if [ "$signal" = KILL ]; then
    rm -f "$work/kill"/.old.spr.*  # nothing can clean up after SIGKILL
  else
    # A signal ends the program as the signal does (128 + 15), after removing the temporary file.
    [ "$status" -eq 143 ] || fail "SIGTERM: status $status, expected 143"
  fi
  only_names "$work/kill" big.pcx small.pcx old.spr
done

# --- Two conversions onto one name at once: always one whole sprite of either picture ---
fresh_folder "$work/race"
cp "$work/other.pcx" "$work/race/"
for try in 1 2 3 4 5 6 7 8; do
  (cd "$work/race" && "$skipconv" big.pcx both.spr >/dev/null 2>&1) &
  first_pid=$!
  (cd "$work/race" && "$skipconv" other.pcx both.spr >/dev/null 2>&1) &
  second_pid=$!
  wait "$first_pid" || fail "race $try: the first conversion failed"
  wait "$second_pid" || fail "race $try: the second conversion failed"
  cmp -s "$work/race/both.spr" "$work/big.spr" || cmp -s "$work/race/both.spr" "$work/other.spr" ||
    fail "race $try: both.spr is neither sprite"
done
only_names "$work/race" big.pcx small.pcx other.pcx old.spr both.spr

# --- The output is standard output ---
banner=$("$skipconv" 2>/dev/null | head -n 1)
printf '%s\n' "$banner" >"$work/banner.txt"
cat "$work/banner.txt" "$work/small.spr" >"$work/banner-then-sprite"
(cd "$work" && "$skipconv" small.pcx /dev/stdout >"$work/stdout-file" 2>/dev/null) || fail "/dev/stdout into a file failed"
same_bytes "$work/stdout-file" "$work/banner-then-sprite" "/dev/stdout into a file"
# Written through the descriptor: an appended file keeps what it held, and conversions follow each other.
printf 'KEEP-ME\n' >"$work/stdout-log"
(cd "$work" && "$skipconv" small.pcx /dev/stdout >>"$work/stdout-log" 2>/dev/null &&
  "$skipconv" other.pcx /dev/fd/1 2>/dev/null) >>"$work/stdout-log" || fail "/dev/stdout appended failed"
cat <(printf 'KEEP-ME\n') "$work/banner-then-sprite" "$work/banner.txt" "$work/other.spr" >"$work/expected-log"
same_bytes "$work/stdout-log" "$work/expected-log" "/dev/stdout appended twice"
(cd "$work" && "$skipconv" small.pcx /dev/stdout 2>/dev/null | cat >"$work/stdout-pipe")
same_bytes "$work/stdout-pipe" "$work/banner-then-sprite" "/dev/stdout into a pipe"

# A reader that goes away early: the write fails as writes do.
(cd "$work" && "$skipconv" big.pcx /dev/fd/3 3>&1 >"$work/stdout" 2>"$work/stderr" | head -c 1 >/dev/null)
status=${PIPESTATUS[0]}
out=$(cat "$work/stdout")
err=$(cat "$work/stderr")
expect_file_error "a pipe closed early" "cannot write: Broken pipe"

# --- Permission bits and links ---
fresh_folder "$work/keep"
chmod 640 "$work/keep/old.spr"
"$skipconv" "$work/keep/big.pcx" "$work/keep/old.spr" >/dev/null || fail "converting over old.spr failed"
[ "$(stat -c %a "$work/keep/old.spr")" = 640 ] || fail "old.spr's permission bits changed"
same_bytes "$work/keep/old.spr" "$work/big.spr" "converting over old.spr"
ln -s old.spr "$work/keep/link.spr"
"$skipconv" "$work/keep/small.pcx" "$work/keep/link.spr" >/dev/null || fail "converting through a link failed"
[ -L "$work/keep/link.spr" ] || fail "link.spr is no longer a link"
same_bytes "$work/keep/old.spr" "$work/small.spr" "converting through a link"
only_names "$work/keep" big.pcx small.pcx old.spr link.spr

# A link that leads to nothing: where it leads appears only when the sprite is whole.
ln -s new.spr "$work/keep/dangling.spr"
run_in "$work/keep" bash -c "ulimit -f 100; exec '$skipconv' big.pcx dangling.spr"
expect_file_error "size limit, a link to nothing" "dangling.spr: cannot write: File too large"
only_names "$work/keep" big.pcx small.pcx old.spr link.spr dangling.spr
"$skipconv" "$work/keep/small.pcx" "$work/keep/dangling.spr" >/dev/null || fail "converting through a link to nothing failed"
[ -L "$work/keep/dangling.spr" ] || fail "dangling.spr is no longer a link"
same_bytes "$work/keep/new.spr" "$work/small.spr" "converting through a link to nothing"

# --- Refusals that name their cause ---
fresh_folder "$work/why"
mkdir "$work/why/folder.pcx"
run_in "$work/why" "$skipconv" missing.pcx out.spr
expect_file_error "a missing picture" "missing.pcx: cannot open: No such file or directory"
run_in "$work/why" "$skipconv" folder.pcx out.spr
expect_file_error "a picture that is a folder" "folder.pcx: is a folder"
run_in "$work/why" "$skipconv" small.pcx folder.pcx
expect_file_error "an output that is a folder" "folder.pcx: cannot create: Is a directory"
run_in "$work/why" "$skipconv" small.pcx no/such/folder.spr
expect_file_error "an output in no folder" "no/such/folder.spr: cannot create: No such file or directory"

# Permissions bind everyone but root: as root the checks run as the unprivileged user nobody.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fresh_folder "$work/locked"
chmod 755 "$work" "$work/locked"
chmod 644 "$work/locked"/*
chmod 444 "$work/locked/old.spr"
chmod 777 "$work/locked"
run_in "$work/locked" "${as_user[@]}" "$skipconv" small.pcx old.spr
expect_file_error "a read-only output" "old.spr: cannot create: Permission denied"
chmod 755 "$work/locked"
run_in "$work/locked" "${as_user[@]}" "$skipconv" small.pcx new.spr
expect_file_error "a folder that refuses writing" \
  "new.spr: cannot create: the folder \"$(realpath "$work/locked")\" is not writable"
run_in "$work" "${as_user[@]}" "$skipconv" locked/small.pcx locked/new.spr
expect_file_error "a folder that refuses writing, by its name" \
  "locked/new.spr: cannot create: the folder \"locked\" is not writable"
only_names "$work/locked" big.pcx small.pcx old.spr

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "all checks passed"
