#!/usr/bin/env bash
# Installs what Mirvo needs, builds it, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_BUILD_TESTS=OFF -DMIRVO_BUILD_BENCHMARKS=OFF
cmake --build build --parallel "$(nproc)"

if [ -x build/bin/mirvo ]; then
  exec build/bin/mirvo "$@"
fi
# The desktop application is not built yet; until it is, show that the
# components it will stand on work, through the conformance probe.
echo "Mirvo's desktop application is not built yet; running the probe's self-check instead."
exec build/bin/mirvo-probe --self-check
