#!/usr/bin/env bash
# Installs what Mirvo needs, builds it, registers it with the desktop and
# starts it. Arguments are passed on: `bash scripts/run.sh My.mirvo` opens
# that document.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_BUILD_TESTS=OFF -DMIRVO_BUILD_BENCHMARKS=OFF
cmake --build build --parallel "$(nproc)" --target mirvo
bash scripts/install-desktop.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat <<'HINT'
Mirvo is built (build/bin/mirvo), but this machine has no display to show it on.
Run it on a virtual X display:
    xvfb-run -a build/bin/mirvo [Document.mirvo]
or without any display at all (windows are drawn off screen):
    QT_QPA_PLATFORM=offscreen build/bin/mirvo [Document.mirvo]
HINT
  exit 0
fi
exec build/bin/mirvo "$@"
