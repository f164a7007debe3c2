#!/usr/bin/env bash
# Renders the sample album with the default sheet and with every style in headless Chromium,
# and shrinks each style's index-page shot into its preview.jpg. Developer tool: needs the
# Debian packages chromium and imagemagick, which the build does not.
#   tools/style_previews.sh [shots folder]      (default /tmp/galvizer-style-shots)
set -euo pipefail
shopt -s nullglob

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sample=$here/tests/resources/data/album-sample
shots=${1:-/tmp/galvizer-style-shots}
mkdir -p "$shots"

shoot() { # page url, size WxH, output png
    local profile
    profile=$(mktemp -d)
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --hide-scrollbars --user-data-dir="$profile" --window-size="$2" \
        --screenshot="$3" "$1" >/dev/null 2>&1
    rm -rf "$profile"
}

render() { # name, folder holding galvizer.css and the style's other files
    local name=$1 album=$shots/$1/album
    rm -rf "$shots/$name"
    mkdir -p "$album"
    cp -r "$sample"/. "$album"/
    # The album gets what a run copies: every file of the style but its preview.
    find "$2" -maxdepth 1 -type f ! -iname preview.jpg -exec cp {} "$album"/ \;
    shoot "file://$album/index.html" 1024,768 "$shots/$name/index.png"
    shoot "file://$album/page_sunset.html" 1024,900 "$shots/$name/page.png"
    shoot "file://$album/index.html" 390,844 "$shots/$name/index-phone.png"
    shoot "file://$album/page_meadow.html" 390,844 "$shots/$name/page-phone.png"
    # A small window, so the preview's thumbnails stay big enough to tell the look.
    shoot "file://$album/index.html" 560,420 "$shots/$name/preview.png"
}

mkdir -p "$shots/default-sheet"
cp "$here/resources/galvizer.css" "$shots/default-sheet/"
render default "$shots/default-sheet"
for style in "$here"/resources/styles/*/; do
    name=$(basename "$style")
    render "$name" "$style"
    convert "$shots/$name/preview.png" -resize 200x150 -strip -quality 90 "$style/preview.jpg"
done
echo "Shots in $shots"
