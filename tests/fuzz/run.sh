#!/usr/bin/env bash
# Builds the libFuzzer targets straight from the launcher's sources (clang with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one for a short,
# bounded time on top of the seed corpus kept in tests/fuzz/corpus/.
#
#   tests/fuzz/run.sh                         every target, 25 s each
#   FUZZ_SECONDS=1800 tests/fuzz/run.sh       the long run: 30 minutes each
#   tests/fuzz/run.sh fuzz_json_check         one target
#
# Objects, binaries, the growing working corpus and any crash files go to
# build/fuzz/. A crash, a leak, a sanitizer report or an input that breaks a
# target's checks ends the run with a failure and names the saved input; replay
# it with: build/fuzz/<target> build/fuzz/<target>-artifacts/crash-...
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out="$top/build/fuzz"
seconds=${FUZZ_SECONDS:-25}
rss=${FUZZ_RSS_MB:-2048}
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_json_check fuzz_url_path fuzz_request)

cxx=${FUZZ_CXX:-clang++}
command -v "$cxx" >/dev/null || cxx=clang++-14
flags=(-std=c++20 -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all
       -fsanitize-recover=pointer-overflow -I"$top/launcher")
# The JSON library: the same sources the launcher is built from when they are
# there (compiled with the sanitizers too), else Debian's.
simdjson_dir="$top/third_party/simdjson/singleheader"
json_lib=()
json_link=()
if [[ -f $simdjson_dir/simdjson.cpp ]]; then
  flags+=(-isystem "$simdjson_dir")
  json_lib=(simdjson.o)
else
  json_link=(-lsimdjson)
fi
mkdir -p "$out"

# Compiles $1 into $2 unless $2 is newer than $1 and every launcher source.
compile() {
  local src=$1 obj=$2
  if [[ -f $obj && $obj -nt $src ]]; then
    local stale=0
    [[ $src == */simdjson.cpp ]] || for h in "$top"/launcher/*.hpp "$top"/launcher/*.cpp; do
      [[ $h -nt $obj ]] && stale=1 && break
    done
    [[ $stale == 0 ]] && return 0
  fi
  echo "  compiling ${src#"$top"/}"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
}

echo "== building fuzz targets"
pids=()
for lib in json_check platform_posix launcher; do
  compile "$top/launcher/$lib.cpp" "$out/$lib.o" & pids+=($!)
done
if [[ ${#json_lib[@]} -gt 0 ]]; then
  compile "$simdjson_dir/simdjson.cpp" "$out/simdjson.o" & pids+=($!)
fi
for t in "${targets[@]}"; do
  compile "$top/tests/fuzz/$t.cpp" "$out/$t.o" & pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[[ $failed == 0 ]] || { echo "FAILED: building the fuzz targets"; exit 1; }

declare -A libs=(
  [fuzz_json_check]="json_check.o"
  [fuzz_url_path]="json_check.o platform_posix.o launcher.o"
  [fuzz_request]="json_check.o platform_posix.o launcher.o"
)
for t in "${targets[@]}"; do
  objs=("$out/$t.o")
  for o in ${libs[$t]} "${json_lib[@]}"; do objs+=("$out/$o"); done
  "$cxx" -fsanitize=fuzzer,address,undefined "${objs[@]}" ${json_link[@]+"${json_link[@]}"} -lpthread -o "$out/$t"
done

export UBSAN_OPTIONS="suppressions=$top/tests/fuzz/ubsan.supp:halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
status=0
for t in "${targets[@]}"; do
  echo "== $t for ${seconds} s"
  work="$out/corpus/$t"
  artifacts="$out/$t-artifacts/"
  mkdir -p "$work" "$artifacts"
  if "$out/$t" -max_total_time="$seconds" -rss_limit_mb="$rss" -max_len=65536 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$top/tests/fuzz/corpus/$t" \
      >"$out/$t.log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$out/$t.log" | tr '\n' ' '
    echo
  else
    status=1
    echo "FAILED: $t (log: ${out#"$top"/}/$t.log)"
    grep -E 'ERROR|SUMMARY|runtime error|says|Test unit written' "$out/$t.log" | head -20
  fi
done
[[ $status == 0 ]] && echo "== fuzzing: all targets passed" || echo "== fuzzing: FAILED"
exit $status
