#!/usr/bin/env bash
# Registers Mirvo with the desktop for the current user: the program on the
# PATH, its launcher entry, its icon and the document types it opens.
# Idempotent: running it again replaces the same files.
set -euo pipefail
cd "$(dirname "$0")/.."

binary="$PWD/build/bin/mirvo"
if [ ! -x "$binary" ]; then
  echo "build/bin/mirvo is not built yet; run scripts/run.sh first." >&2
  exit 1
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}"
bin="$HOME/.local/bin"
mkdir -p "$bin" "$data/applications" "$data/mime/packages" "$data/icons/hicolor/scalable/apps"

ln -sfn "$binary" "$bin/mirvo"
install -m 644 scripts/desktop/mirvo.desktop "$data/applications/mirvo.desktop"
install -m 644 scripts/desktop/mirvo-mime.xml "$data/mime/packages/mirvo.xml"
install -m 644 scripts/desktop/mirvo.svg "$data/icons/hicolor/scalable/apps/mirvo.svg"

if command -v update-mime-database >/dev/null; then
  update-mime-database "$data/mime"
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$data/applications"
fi
if command -v gtk-update-icon-cache >/dev/null && [ -f "$data/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q "$data/icons/hicolor" || true
fi

case ":$PATH:" in
  *":$bin:"*) ;;
  *) echo "Note: $bin is not on your PATH; the launcher entry runs 'mirvo' from there." ;;
esac
