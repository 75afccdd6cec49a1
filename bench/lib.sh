# Shared by bench/run and bench/compare-pdf (sourced, not run).
#
# BENCH_BUILD_DIR  the Release build (default build-release)
# BENCH_RUNS       timed runs of each whole-program measurement (default 5)

export LC_ALL=C
BENCH_BUILD_DIR=${BENCH_BUILD_DIR:-build-release}
BENCH_RUNS=${BENCH_RUNS:-5}

# Debian 12 packages the benchmarks need besides the build's own.
BENCH_PACKAGES=(
  cmake g++ make pkg-config qt6-base-dev libgl-dev libbenchmark-dev
  fonts-liberation2 poppler-utils jq enscript ghostscript groff
)

bench_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

bench_deps() {
  local missing=() p
  for p in "${BENCH_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "bench: installing ${missing[*]}" >&2
    bench_as_root apt-get update -q >&2
    bench_as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
  fi
}

bench_build() {
  echo "bench: building in Release in $BENCH_BUILD_DIR" >&2
  cmake -S . -B "$BENCH_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVURNA_BUILD_BENCH=ON \
    -DVURNA_BUILD_TESTS=OFF -DVURNA_BUILD_MANPAGES=OFF -DVURNA_WERROR=ON >/dev/null
  cmake --build "$BENCH_BUILD_DIR" -j"$(nproc)" >/dev/null
}

# Wall-clock seconds of one run of a command, its output thrown away; fails
# when the command fails.
bench_wall() {
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "bench: failed: $*" >&2; return 1; }
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}

# The median of the numbers on standard input, one a line.
bench_median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# awk arithmetic on the command line: bench_calc '%.1f' 'a / b' a=1 b=2
bench_calc() {
  local format=$1 expr=$2
  shift 2
  local vars=() kv
  for kv in "$@"; do vars+=(-v "$kv"); done
  awk "${vars[@]}" "BEGIN { printf \"$format\", $expr }"
}
