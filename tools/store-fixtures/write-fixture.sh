#!/usr/bin/env bash
# Writes the store fixture of a built tree's model and installs it as
# testdata/store-versions/<version identifier>/: document.mirvo,
# protected.mirvo and encrypted.mirvo (password "fixture"; the second made
# from document.mirvo by the writer's --encrypt, as for earlier models) and
# expected.json, the probe's doc.dump of the document.
#
#   tools/store-fixtures/write-fixture.sh [--build DIR] [--dest DIR]
#
# --build: the build folder holding bin/mirvo-store-fixture and
#          bin/mirvo-probe (default: build of this checkout).
# --dest:  the folder to install into instead of the identifier's folder.
# A fixture once committed is never rewritten: an existing destination is
# refused.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$repo/build"
dest=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --dest) dest=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--dest DIR]" >&2; exit 2 ;;
  esac
done
writer="$build/bin/mirvo-store-fixture"
probe="$build/bin/mirvo-probe"
for program in "$writer" "$probe"; do
  [ -x "$program" ] || { echo "$0: no $program (build mirvo-store-fixture and mirvo-probe)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Dates are days in the document's calendar, which follows the zone: the
# fixture is written and dumped in UTC, and the test reads it in UTC too.
export TZ=UTC LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen MIRVO_CALENDAR_STORE="$work/calendars"

identifier=$("$writer" "$work/fixture")
case "$identifier" in
  "" | */* | .* ) echo "$0: the writer printed no usable version identifier: '$identifier'" >&2; exit 1 ;;
esac
[ -n "$dest" ] || dest="$repo/testdata/store-versions/$identifier"
if [ -e "$dest/document.mirvo" ] || [ -e "$dest/protected.mirvo" ] || [ -e "$dest/encrypted.mirvo" ] || [ -e "$dest/expected.json" ]; then
  echo "$0: $dest already holds a fixture; a committed fixture is never rewritten" >&2
  exit 1
fi

document="$work/fixture/document.mirvo"
protected="$work/fixture/protected.mirvo"
encrypted="$work/fixture/encrypted.mirvo"
"$writer" --encrypt "$document" "$encrypted"
python3 - "$probe" "$document" "$protected" "$encrypted" "$work/expected.json" <<'EOF'
import json
import shutil
import subprocess
import sys
import tempfile

probe, document, protected, encrypted, expected = sys.argv[1:]
with tempfile.TemporaryDirectory() as work:
    # Dumps save: they read copies, so the fixture stays as it was written.
    copies = [shutil.copytree(p, f"{work}/{i}") for i, p in enumerate((document, protected, encrypted))]
    requests = [{"op": "doc.dump", "path": copies[0], "password": None}]
    for twin in copies[1:]:
        requests += [{"op": "doc.dump", "path": twin, "password": "fixture"},
                     {"op": "doc.dump", "path": twin, "password": None}]
    done = subprocess.run([probe], input="".join(json.dumps(r) + "\n" for r in requests).encode(),
                          stdout=subprocess.PIPE, check=True)
    answers = [json.loads(line) for line in done.stdout.decode().splitlines()]
plain = answers[0]
if not plain.get("ok"):
    sys.exit(f"doc.dump failed: {plain.get('error')}")
for name, with_password, without in (("protected.mirvo", answers[1], answers[2]), ("encrypted.mirvo", answers[3], answers[4])):
    if not with_password.get("ok"):
        sys.exit(f"{name}: doc.dump failed: {with_password.get('error')}")
    if with_password["result"] != plain["result"]:
        sys.exit(f"{name} does not dump as document.mirvo does")
    if without.get("ok"):
        sys.exit(f"{name} opened without its password")
with open(expected, "w", encoding="utf-8") as file:
    file.write(json.dumps(plain["result"], indent=2, sort_keys=True, ensure_ascii=False) + "\n")
EOF

for package in "$document" "$protected" "$encrypted"; do
  size=$(du -sk "$package" | cut -f1)
  if [ "$size" -ge 1024 ]; then
    echo "$0: $(basename "$package") takes ${size} KiB; a fixture package stays under 1 MiB" >&2
    exit 1
  fi
done

mkdir -p "$dest"
cp -R "$document" "$protected" "$encrypted" "$work/expected.json" "$dest/"
echo "$identifier: installed in $dest"
