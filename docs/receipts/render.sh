#!/usr/bin/env bash
# Draws the pictures of this folder again from the program's own renderer: the sample receipts of
# tests/reports/tst_receiptlayout.cpp as PDFs, then every page at 203 dpi in black and white, the
# dots a thermal head prints, as 1-bit PNG files.
# Usage: docs/receipts/render.sh [build folder, default build]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
pdfs=$(mktemp -d)
trap 'rm -rf "$pdfs"' EXIT
SALON_RECEIPT_SAMPLES=$pdfs QT_QPA_PLATFORM=offscreen "$build/tests/tst_receiptlayout" samplesForDocs >/dev/null 2>&1 \
  || { echo "drawing the samples failed" >&2; exit 1; }
rm -f "$here"/*.png
for pdf in "$pdfs"/*.pdf; do
  name=$(basename "$pdf" .pdf)
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
  for ((p = 1; p <= pages; p++)); do
    out=$name
    [ "$pages" -gt 1 ] && out=$name-$p
    pdftoppm -r 203 -mono -f "$p" -l "$p" -singlefile "$pdf" "$pdfs/page"
    # PBM (P4, 1 = black) to a 1-bit greyscale PNG (0 = black).
    python3 - "$pdfs/page.pbm" "$here/$out.png" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 3:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b'#':
        pos = data.index(b'\n', pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
assert fields[0] == b'P4'
width, height = int(fields[1]), int(fields[2])
stride = (width + 7) // 8
rows = b''.join(b'\0' + bytes(255 - b for b in data[pos + y * stride:pos + (y + 1) * stride]) for y in range(height))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
with open(sys.argv[2], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n')
    f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0)))
    f.write(chunk(b'pHYs', struct.pack('>IIB', 7992, 7992, 1)))   # 203 dots per inch
    f.write(chunk(b'IDAT', zlib.compress(rows, 9)))
    f.write(chunk(b'IEND', b''))
EOF
  done
done
ls -l "$here"/*.png
