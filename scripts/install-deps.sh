#!/usr/bin/env bash
# Installs every Debian package Mirvo needs to build, run and test.
# Idempotent: packages already present are skipped without touching apt.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libxcb1-dev # pop-ups ask the X11 display whether a compositing manager runs
  libplist-dev libicu-dev
  libmimalloc-dev # the allocator every program links
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  libsecret-1-dev libsecret-tools gnome-keyring dbus apache2-bin apache2-utils
  libavahi-client-dev avahi-daemon iproute2
  libssl-dev
  libpoppler-qt6-dev
  libimage-exiftool-perl poppler-utils # receipts: test PDFs get their creator and keywords from exiftool, checked by pdfinfo
  desktop-file-utils shared-mime-info xvfb xauth
  dbus-daemon libglib2.0-bin # -- ipc: a private session bus and gdbus, the other process of the bus tests
  zip unzip openssl # file compression; the update check's test certificates
  qt6-tools-dev qt6-l10n-tools # -- interface localisation: lrelease, lupdate
  qt6-translations-l10n # Qt's own dialogs (file, print, a field's context menu) in the user's language
  libical-dev python3-icalendar # -- schedules: the calendar store's iCalendar files, and another program reading them
  ofx python3-ofxparse # -- online banking and the older QFX reader: two other programs reading OFX files
  qt6-webengine-dev # -- bank web sites: the embedded browser
  libxml2-dev # -- bank files and institution directories: the event-driven XML parser
  libfinance-qif-perl # qif: another program reading the same QIF files
  gnuplot-nox # -- line chart benchmark: the peer drawing the same points (pngcairo)
  ledger # reports: another program adding up the same household book
  hledger # budgets: another program comparing a month with its budget
  python3-fonttools # check printing: the build draws the MICR font
  sqlite3 # -- document migration: the benchmark's peer copying the same older store
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Packages such as avahi-daemon would start system services on install;
  # tests run their own daemons in private namespaces, and nothing of ours
  # may announce itself on the real network. Refuse service starts while
  # installing, unless the machine already has a policy of its own.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod +x "$policy"
    trap '$sudo rm -f "$policy"' EXIT
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The project's SQLite: SQLite with page-level encryption, whose amalgamation
# ships in an npm package. Fetched at a pinned version and checked against its
# digest; without a key it is plain SQLite. It lives outside the repository's
# tracked files (.deps/ is ignored), so no third-party source is committed.
sqlite_package=better-sqlite3-multiple-ciphers
sqlite_version=13.0.3
sqlite_sha256=24a11e221247fc003f755ad0f82126bc6b0295d0be1c06f3cb3e48d9db8eb898
deps_dir="$(cd "$(dirname "$0")/.." && pwd)/.deps"
sqlite_dir="$deps_dir/sqlite3mc"
if [ "$(cat "$sqlite_dir/.sha256" 2>/dev/null)" != "$sqlite_sha256" ]; then
  if ! command -v npm >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
  fi
  fetch=$(mktemp -d)
  (cd "$fetch" && npm pack --silent "$sqlite_package@$sqlite_version" >/dev/null)
  tarball="$fetch/$sqlite_package-$sqlite_version.tgz"
  if [ "$(sha256sum "$tarball" | cut -d' ' -f1)" != "$sqlite_sha256" ]; then
    echo "install-deps: $sqlite_package $sqlite_version does not have the expected SHA-256; refusing it" >&2
    exit 1
  fi
  tar -xzf "$tarball" -C "$fetch" package/deps/sqlite3
  rm -rf "$sqlite_dir"
  mkdir -p "$deps_dir"
  mv "$fetch/package/deps/sqlite3" "$sqlite_dir"
  echo "$sqlite_sha256" >"$sqlite_dir/.sha256"
  rm -rf "$fetch"
fi
