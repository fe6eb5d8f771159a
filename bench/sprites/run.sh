#!/usr/bin/env bash
# The side-by-side sprite benchmark, in one command:
#   bench/sprites/run.sh [--quick] [--repeats R] [--jobs J] [--no-callgrind] [--out DIR]
#                        [--counts "N ..."] [--variants "V ..."] [--append]
# Installs what it needs, builds the programs in build/bench-sprites (its own
# CMake project; the main build is untouched), starts one Xvfb and prints one
# Markdown table: milliseconds per frame, instructions per frame and draw calls
# per frame, each program against SDL2 in the same run. See bench/README.md.
#
#   --quick         N = 1000 only, fewer frames: a smoke run of about ten minutes
#   --repeats R     timing runs per program and case, interleaved (default 3
#                   in --quick, 1 in a full run, which takes hours)
#   --jobs J        callgrind runs in parallel, after the timing (default nproc/2)
#   --no-callgrind  skip the instruction counts (the slowest part)
#   --out DIR       where raw results go (default build/bench-sprites/results)
#   --counts LIST   sprite counts to run (default "1000 10000 50000", quick "1000")
#   --variants LIST among "single multi atlas particles" (default all four)
#   --append        add to the results in DIR instead of starting afresh; the
#                   table then covers every case run so far
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build/bench-sprites"

quick=0
repeats=""
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
callgrind=1
out=""
counts_option=""
variants_option="single multi atlas particles"
append=0
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --repeats) repeats="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --no-callgrind) callgrind=0 ;;
    --out) out="$2"; shift ;;
    --counts) counts_option="$2"; shift ;;
    --variants) variants_option="$2"; shift ;;
    --append) append=1 ;;
    -h|--help) sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
out="${out:-$build/results}"

# llvmpipe compiles shader variants during the first frames; callgrind's
# warm-up must cover that or LLVM lands in the counts (report.py flags it).
if ((quick)); then
  counts=(1000); particles=(150 1000); warmup=5; frames=50; cg_warmup=3; cg_frames=2; repeats="${repeats:-3}"
else
  counts=(1000 10000 50000); particles=(150 1000 10000); warmup=20; frames=200; cg_warmup=5; cg_frames=3
  repeats="${repeats:-1}"
fi
sizes=(2 32)
if [[ -n "$counts_option" ]]; then read -r -a counts <<<"$counts_option"; fi
variants=()
with_particles=0
for v in $variants_option; do
  case "$v" in
    single|multi|atlas) variants+=("$v") ;;
    particles) with_particles=1 ;;
    *) echo "run.sh: unknown variant $v" >&2; exit 2 ;;
  esac
done

# --- what the benchmark needs (not the engine's list: these are ours alone) ---
packages=(build-essential cmake ninja-build pkg-config python3
          libsdl2-dev libsfml-dev libgl-dev libgl1-mesa-dri xvfb valgrind)
if [[ -f "$here/ember_sprites.cpp" ]]; then
  # shellcheck source=../../scripts/packages.sh
  source "$root/scripts/packages.sh"
  packages+=("${EMBER_PACKAGES[@]}")
fi
"$root/scripts/install-packages.sh" "${packages[@]}"

# --- build ---
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null

# program name -> command line. sdl2 is the reference and runs first.
names=(sdl2 sfml sfml-vertex-array)
declare -A commands=(
  [sdl2]="$build/sdl2_sprites"
  [sfml]="$build/sfml_sprites"
  [sfml-vertex-array]="$build/sfml_sprites --vertex-array"
)
notes=()
# Our engine's program: bench/sprites/ember_sprites.cpp, same options and
# same JSON line through scenario.h, "program":"ember".
if [[ -x "$build/ember_sprites" && -f "$here/ember_sprites.cpp" ]]; then
  names+=(ember ember-batch-node)
  commands[ember]="$build/ember_sprites"
  commands[ember-batch-node]="$build/ember_sprites --batch-node"
else
  notes+=("ember: skipped, bench/sprites/ember_sprites.cpp is not written yet")
fi

# --- one X server for everything; software GL, no vsync, fixed threads ---
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 50); do [[ -s "$display_file" ]] && break; sleep 0.1; done
[[ -s "$display_file" ]] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
export LP_NUM_THREADS=1 MESA_SHADER_CACHE_DISABLE=true GALLIUM_DRIVER=llvmpipe
export vblank_mode=0 __GL_SYNC_TO_VBLANK=0 SDL_VIDEODRIVER=x11
unset LD_PRELOAD

if ((!append)); then rm -rf "$out"; fi
mkdir -p "$out/callgrind"
cases=()
for n in "${counts[@]}"; do for size in "${sizes[@]}"; do for variant in "${variants[@]}"; do
  cases+=("$n $size $variant")
done; done; done
# Ours alone: one emitter of N live particles.
if [[ -n "${commands[ember]:-}" ]] && ((with_particles)); then
  for n in "${particles[@]}"; do for size in "${sizes[@]}"; do cases+=("$n $size particles"); done; done
fi

# programs_for VARIANT: the programs that run a case.
programs_for() {
  if [[ "$1" == particles ]]; then echo ember; else echo "${names[@]}"; fi
}

# run_one PROGRAM N SIZE VARIANT WARMUP FRAMES [prefix command...]
run_one() {
  local name="$1" n="$2" size="$3" variant="$4" w="$5" f="$6"; shift 6
  # shellcheck disable=SC2086
  "$@" ${commands[$name]} --n "$n" --size "$size" --variant "$variant" --warmup "$w" --frames "$f"
}

# (1) time: for each case every program in turn, R times, the order rotating
# so that none always runs straight after another.
echo "timing: ${#cases[@]} cases x ${#names[@]} programs x $repeats runs" >&2
for c in "${cases[@]}"; do
  read -r n size variant <<<"$c"
  read -r -a runners <<<"$(programs_for "$variant")"
  for ((r = 0; r < repeats; r++)); do
    for ((i = 0; i < ${#runners[@]}; i++)); do
      name="${runners[$(( (i + r) % ${#runners[@]} ))]}"
      if line="$(run_one "$name" "$n" "$size" "$variant" "$warmup" "$frames" 2>>"$out/stderr.log")"; then
        printf '%s\t%s\t%s\n' "$r" "$name" "$line" >>"$out/timing.tsv"
      else
        echo "run.sh: $name failed on n=$n size=$size variant=$variant" >&2
      fi
    done
  done
done

# (3) draw calls: a short run of each under the counting shim.
echo "draw calls: counting shim" >&2
for c in "${cases[@]}"; do
  read -r n size variant <<<"$c"
  for name in $(programs_for "$variant"); do
    if line="$(run_one "$name" "$n" "$size" "$variant" 2 5 env LD_PRELOAD="$build/gl_draw_counter.so" 2>>"$out/stderr.log")"; then
      printf '%s\t%s\n' "$name" "$line" >>"$out/draws.tsv"
    fi
  done
done

# (2) instructions: callgrind counts only the measured frames (scenario.h
# zeroes the counters after warm-up and dumps them at the end). Counts do not
# depend on load, so these run in parallel, after the timing is done.
if ((callgrind)); then
  echo "instructions: callgrind, $jobs at a time" >&2
  export -f run_one
  export build out cg_warmup cg_frames
  commands_decl="$(declare -p commands)"
  export commands_decl
  for c in "${cases[@]}"; do
    read -r _ _ variant <<<"$c"
    for name in $(programs_for "$variant"); do
      echo "$name $c"
    done
  done | xargs -P "$jobs" -L 1 bash -c '
    eval "$commands_decl"
    name="$1"; n="$2"; size="$3"; variant="$4"
    file="$out/callgrind/$name-$n-$size-$variant.out"
    run_one "$name" "$n" "$size" "$variant" "$cg_warmup" "$cg_frames" \
      valgrind --tool=callgrind --compress-strings=no --callgrind-out-file="$file" \
      >/dev/null 2>>"$out/callgrind/$name-$n-$size-$variant.log" \
      || echo "run.sh: callgrind of $name failed on n=$n size=$size variant=$variant" >&2
  ' _
fi

python3 "$here/report.py" "$out" --callgrind-frames "$cg_frames" \
  --title "Sprites, $( ((quick)) && echo quick || echo full ) run: ${warmup}+${frames} frames, $repeats runs interleaved; callgrind ${cg_warmup}+${cg_frames} frames" \
  "${notes[@]/#/--note=}"
