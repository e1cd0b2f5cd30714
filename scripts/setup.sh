#!/usr/bin/env bash
# Sets up a Debian 12 machine for Velmora and then runs it, its tests or its benchmarks.
#   scripts/setup.sh run     install what is missing, build, start the demo server and the app
#   scripts/setup.sh test    install what is missing, build with sanitizers, run every test
#   scripts/setup.sh bench   install what is missing, build optimised, run the benchmarks
#   scripts/setup.sh fuzz [seconds] [targets...]
#                            install clang and its fuzzer runtime, build the fuzz targets with
#                            libFuzzer and the sanitizers, run each for the given seconds
#                            (default 120) from its corpus and print one table of the runs
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}

packages=(
    cmake ninja-build g++ pkg-config ccache git mold
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev
    qt6-image-formats-plugins qt6-qpa-plugins libqt6svg6
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    libsqlite3-dev libssl-dev zlib1g-dev
    libmp3lame-dev libopencore-amrnb-dev libspeexdsp-dev libsoundtouch-dev
    libgl-dev libbenchmark-dev fonts-noto-cjk fonts-liberation2 ffmpeg espeak-ng lame openssl soundstretch curl locales
)

# The fuzz targets and the sanitized test build are compiled by clang, whose libFuzzer and
# sanitizer runtimes Debian 12 ships apart from the compiler.
if [ "$mode" = fuzz ] || [ "$mode" = test ]; then
    packages+=(clang libclang-rt-14-dev)
fi
# A second start on the desktop's window system is tested on a virtual X server.
if [ "$mode" = test ]; then
    packages+=(xvfb)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
configure() { # <build dir> <cmake options...>
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "$mode" in
run)
    configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF
    port=${VELMORA_DEMO_PORT:-8848}
    if [ -z "${VELMORA_SERVER:-}" ]; then
        export VELMORA_SERVER="http://127.0.0.1:${port}/"
        build/release/bin/velmora-demo-server --port "$port" &
        server=$!
        trap 'kill $server 2>/dev/null || true' EXIT
        # The server listens only once the media it names exist (the first start makes
        # them); the application starts after that, so its first feed can be played.
        until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
            if ! kill -0 "$server" 2>/dev/null; then
                echo "The demo server did not start (is port $port taken?)." >&2
                exit 1
            fi
            sleep 0.5
        done
    fi
    # Demo merchant values and a key made for this start only; they live in this environment.
    if [ -z "${VELMORA_PAY_PARTNER:-}${VELMORA_PAY_KEY:-}" ]; then
        export VELMORA_PAY_PARTNER=demo-partner VELMORA_PAY_SELLER=demo-seller@velmora.example
        export VELMORA_PAY_NOTIFY="http://127.0.0.1:${port}/" VELMORA_PAY_SHOW=m.velmora.example
        VELMORA_PAY_KEY=$(openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 \
            -outform DER 2>/dev/null | base64 -w0)
        export VELMORA_PAY_KEY
    fi
    build/release/bin/velmora
    ;;
test)
    # clang compiles the sanitized build in under half the processor time g++ takes; a build
    # folder that g++ configured is made again rather than switched over.
    cache=build/test/CMakeCache.txt
    if [ -f $cache ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' $cache; then
        rm -rf build/test
    fi
    configure build/test -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
        -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=ON
    # Most tests spend much of their time waiting on their loopback server and timers: two to
    # a core keep the cores busy.
    ctest --test-dir build/test -j "$((jobs * 2))" --output-on-failure --timeout 600
    ;;
bench)
    configure build/bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON
    # Every benchmark runs headless, and one that fails does not stop the others; each adds
    # its figures to one table, printed at the end.
    export QT_QPA_PLATFORM=offscreen
    summary=$(mktemp)
    trap 'rm -f "$summary"' EXIT
    export VELMORA_BENCH_SUMMARY=$summary
    failed=0
    for b in build/bench/bin/bench_*; do
        [ -x "$b" ] || continue
        name=$(basename "$b")
        echo "=== $name"
        status=0
        "$b" || status=$?
        if [ "$status" -ne 0 ]; then
            failed=1
            printf '%s\t%s\t-\t-\tFAILED\n' "$name" "the program ended with status $status" >>"$summary"
        fi
    done
    echo
    echo "=== every benchmark (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
    awk -F'\t' '{ w = length($2) > w ? length($2) : w; rows[NR] = $0 }
        END { for (i = 1; i <= NR; ++i) { split(rows[i], f, "\t")
                  printf "%-20s %-*s  %-36s  %-12s  %s\n", f[1], w, f[2], f[3], f[4], f[5] } }' \
        "$summary"
    exit "$failed"
    ;;
fuzz)
    seconds=${2:-120}
    shift $(($# < 2 ? $# : 2))
    dir=build/fuzz
    # Every library is instrumented for coverage; only the targets link libFuzzer's main. The
    # shared sanitizer runtime lets the shared libraries use the one the program loads.
    sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    runtime=$(clang -print-runtime-dir)
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
        -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=fuzzer-no-link $sanitizers" \
        -DCMAKE_EXE_LINKER_FLAGS="-shared-libsan $sanitizers -Wl,-rpath,$runtime" \
        -DCMAKE_SHARED_LINKER_FLAGS="-shared-libsan $sanitizers" \
        -DVELMORA_TESTS=ON -DVELMORA_FUZZ=ON >/dev/null
    cmake --build "$dir" --target velmora_fuzz_all -j "$jobs"
    targets=("$@")
    if [ ${#targets[@]} -eq 0 ]; then
        for f in tests/fuzz/fuzz_*.cpp; do
            name=$(basename "$f" .cpp)
            targets+=("${name#fuzz_}")
        done
    fi
    # The shared sanitizer runtime must be the first library a target loads.
    asan=$(clang -print-file-name=libclang_rt.asan-x86_64.so)
    export QT_QPA_PLATFORM=offscreen
    # intercept_tls_get_addr=0: the interceptor of clang 14's runtime misreads glibc's dynamic
    # TLS blocks and can fault the leak check at exit (see tests/CMakeLists.txt).
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
    export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # At most VELMORA_FUZZ_PARALLEL targets run at a time (default 1): each takes a core.
    # An input is a time-out past 30 s: on a loaded shared machine a 10 s stall of a fast
    # input was seen, while a real hang still ends the run.
    # VELMORA_FUZZ_RUNS ends a target after that many inputs, if sooner than the time.
    parallel=${VELMORA_FUZZ_PARALLEL:-1}
    summary=$(mktemp)
    trap 'rm -f "$summary"' EXIT
    fuzz_one() { # <target>
        local name=$1 work=$dir/corpus/$1 out=$dir/artifacts/$1 log=$dir/logs/$1.log status=0
        trap - EXIT # the summary belongs to the main shell
        mkdir -p "$work" "$out" "$dir/logs"
        # New inputs go to the build's corpus; the seeds in the tree stay as they are.
        LD_PRELOAD=$asan "$dir/bin/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
            ${VELMORA_FUZZ_RUNS:+-runs=$VELMORA_FUZZ_RUNS} -print_final_stats=1 \
            -artifact_prefix="$out/" "$work" "tests/fuzz/corpus/$name" \
            >"$log" 2>&1 || status=$?
        # A pattern that finds nothing is no failure here (errexit and pipefail are on).
        local execs rate cov corpus faults
        execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1 || true)
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
        corpus=$(grep -o 'corp: [^ ]*' "$log" | tail -1 | cut -d' ' -f2 || true)
        # Slow units are written too; only crashes, leaks, time-outs and memory blow-ups count.
        faults=$(grep -o "Test unit written to [^ ]*" "$log" | sed 's/Test unit written to //' \
            | grep -E '/(crash|leak|timeout|oom)-' | sort -u | tr '\n' ' ' || true)
        if [ -z "$faults" ] && [ "$status" -ne 0 ]; then
            faults="ended with status $status (see $log)"
        fi
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "${execs:--}" "${rate:--}" "${corpus:--}" \
            "${cov:--}" "${faults:-none}" >>"$summary"
    }
    running=0
    for name in "${targets[@]}"; do
        if [ "$running" -ge "$parallel" ]; then
            wait -n || true
            running=$((running - 1))
        fi
        echo "=== fuzz_$name for $seconds s"
        fuzz_one "$name" &
        running=$((running + 1))
    done
    wait || true
    echo
    echo "=== every fuzz target ($seconds s each; logs in $dir/logs)"
    {
        printf 'target\texecutions\texec/s\tcorpus (files/size)\tcov\tcrash, leak or time-out\n'
        sort "$summary"
    } | awk -F'\t' '{ printf "%-14s %12s %8s %20s %7s  %s\n", $1, $2, $3, $4, $5, $6 }'
    ! grep -qv $'\tnone$' "$summary"
    ;;
*)
    echo "usage: $0 run|test|bench|fuzz [seconds] [targets...]" >&2
    exit 2
    ;;
esac
