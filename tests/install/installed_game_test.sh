#!/usr/bin/env bash
# installed_game_test.sh CMAKE BUILD_DIR: installs BUILD_DIR into a temporary prefix, runs the
# installed executable from an unrelated directory (headless autoplay) and checks that it
# read the installed content and won; then validates the desktop entry and the metainfo.
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with space"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/convoy share/convoy/vehicles.json share/convoy/config/default.json \
         share/convoy/levels/level_01.json; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
desktop=$(ls "$prefix"/share/applications/*.desktop)
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
id=$(basename "$desktop" .desktop)
for size in 16x16 32x32 48x48 64x64 128x128 256x256 512x512; do
    [ -s "$prefix/share/icons/hicolor/$size/apps/$id.png" ] || fail "no $size icon"
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

# From another directory, with nothing pointing at the source tree.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset CONVOY_ASSETS_DIR CONVOY_DATA_DIR
"$prefix/bin/convoy" --version | grep -Eq '^convoy [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version"
summary=$("$prefix/bin/convoy" --headless --autoplay --data-dir "$work/data" --config-dir "$work/config" \
    --log "$work/log.txt")
echo "$summary"
echo "$summary" | grep -q '"result":"win"' || fail "the installed game did not win: $summary"
grep -qF "content: $prefix/share/convoy" "$work/log.txt" ||
    fail "the run did not read the installed content: $(grep -m1 '^content: ' "$work/log.txt" || true)"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate is not installed: not checked"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
else
    echo "appstreamcli is not installed: not checked"
fi
echo "installed game ok"
