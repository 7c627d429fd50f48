#!/usr/bin/env bash
# Renders the user guide with the pictures the screenshot test took and checks the PDF as
# a reader gets it: every picture there, a page for each chapter and not a runaway count,
# and no word outside the 20 mm margins of an A4 page. The pages are kept as PNG files
# beside the PDF for a look.
#   guide_pdf_test.sh HALVANE_GUIDE_PDF GUIDE.md OUT_DIR
set -euo pipefail
tool=$1
guide=$2
out=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

pdf=$out/Halvane.pdf
rm -f "$pdf"
"$tool" "$guide" "$pdf" --images "$out/images" || fail "the guide was not rendered"

chapters=$(grep -c '^## ' "$guide")
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" -gt "$chapters" ] || fail "$pages pages for $chapters chapters (each starts a page)"
[ "$pages" -le $((chapters * 4)) ] || fail "$pages pages for $chapters chapters"

# Distinct pictures the guide names, against the images drawn in the PDF.
pictures=$(grep -o '!\[[^]]*\]([^)]*)' "$guide" | sed 's/.*(\(.*\))/\1/' | sort -u | wc -l)
drawn=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image"' | wc -l)
[ "$pictures" -ge 10 ] || fail "only $pictures pictures in the guide"
[ "$drawn" -ge "$pictures" ] || fail "$drawn images in the PDF for $pictures pictures"

# Word boxes in points; A4 is 595.3 x 841.9 and the side margins are 20 mm (56.7 pt). A
# paragraph that goes on over a page break also leaves its lines, clipped, on the other
# page (the PDF holds them in the top or bottom margin), so only the sides are read here;
# the pages as drawn are looked at below.
pdftotext -bbox "$pdf" "$out/words.html"
awk -v m=56.7 '
  /<page / { page++; match($0, /width="[0-9.]+"/); w = substr($0, RSTART + 7, RLENGTH - 8) }
  /<word / {
    n = split($0, f, "\"");
    for (i = 1; i < n; i++) { if (f[i] ~ /xMin=$/) x0 = f[i+1]; if (f[i] ~ /xMax=$/) x1 = f[i+1] }
    words++;
    if (x0 < m - 1 || x1 > w - m + 1) {
      sub(/.*">/, ""); sub(/<.*/, ""); printf "page %d: \"%s\" at x %.1f-%.1f\n", page, $0, x0, x1; bad++
    }
  }
  END { if (words < 2000) { print "only " words " words"; exit 1 } exit bad > 0 }' "$out/words.html" ||
  fail "text past the side margins (above)"

# The pages as a reader sees them: nothing drawn in the 20 mm margins (the footer sits
# just above the bottom one).
rm -rf "$out/gray"
mkdir -p "$out/gray"
pdftoppm -r 36 -gray "$pdf" "$out/gray/page"
python3 - "$out/gray" <<'PY' || fail "ink in the page margins (above)"
import pathlib, sys
bad = 0
for page in sorted(pathlib.Path(sys.argv[1]).glob("page-*.pgm")):
    data = page.read_bytes()
    fields = data.split(maxsplit=4)
    w, h, pixels = int(fields[1]), int(fields[2]), fields[4]
    mm = w / 210.0
    margin = int(20 * mm) - 1
    for y in range(h):
        for x in range(w):
            inside = margin <= x < w - margin and margin <= y < h - margin
            if inside:
                continue
            if pixels[y * w + x] < 200:
                print(f"{page.name}: ink at {x / mm:.0f} mm, {y / mm:.0f} mm")
                bad += 1
                break
        else:
            continue
        break
sys.exit(1 if bad else 0)
PY

rm -rf "$out/pages"
mkdir -p "$out/pages"
pdftoppm -r 50 -png "$pdf" "$out/pages/page"
echo "guide: $pages pages, $pictures pictures, every word inside the margins"
