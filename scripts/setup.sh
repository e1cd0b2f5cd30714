#!/usr/bin/env bash
# Sets up a Debian 12 machine for Velmora and then runs it, its tests or its benchmarks.
#   scripts/setup.sh run     install what is missing, build, start the demo server and the app
#   scripts/setup.sh test    install what is missing, build with sanitizers, run every test
#   scripts/setup.sh bench   install what is missing, build optimised, run the benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}

packages=(
    cmake ninja-build g++ pkg-config ccache git
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev
    qt6-image-formats-plugins qt6-qpa-plugins libqt6svg6
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    libsqlite3-dev libssl-dev zlib1g-dev
    libmp3lame-dev libopencore-amrnb-dev libspeexdsp-dev libsoundtouch-dev
    libgl-dev libbenchmark-dev fonts-noto-cjk ffmpeg espeak-ng lame openssl soundstretch curl locales
)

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
    configure build/test -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=ON
    ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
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
*)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
