#!/usr/bin/env bash
# Composition against its peers, measured in one run on the same 24-megapixel photo:
# libvips (vipsthumbnail), ImageMagick (convert -resize) and, as the floor, libjpeg-turbo's
# djpeg decoding alone at the scale we decode at. Prints medians of wall time and peak
# memory and our ratios to each; then the quality cost of the reduced-scale decode (PSNR)
# and the quick size reader against a full decode; last the peak memory of a 16000 x 16000
# PNG, which must follow the screen like the photo's.
#   bench/compose.sh [runs]        (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs="${1:-5}"
compose=build/native/compose
[ -x "$compose" ] || { echo "Build first: scripts/build.sh" >&2; exit 1; }
for tool in vipsthumbnail convert compare djpeg jpegtran /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "Missing $tool: run scripts/setup.sh" >&2; exit 1; }
done

work="$PWD/build/bench"  # absolute: vipsthumbnail takes -o relative to its input
mkdir -p "$work"
photo=$work/photo-6000x4000-q90.jpg
if [ ! -f "$photo" ]; then
  echo "Making a photo-like 6000 x 4000 JPEG at quality 90 (once)..."
  convert -size 6000x4000 plasma:fractal -blur 0x1 -quality 90 "$photo"
fi

# Runs a command $runs times; sets $ms (median wall milliseconds) and $kb (median peak KB).
measure() {
  local times=() mems=() i start end
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/mem" "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
    mems+=("$(cat "$work/mem")")
  done
  ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  kb=$(printf '%s\n' "${mems[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
}

# Runs a command $runs times under one clock; sets $cpu (mean CPU milliseconds, user and
# system, of one run). One clock for all runs: its ticks are too coarse for a single one.
measure_cpu() {
  /usr/bin/time -f "%U %S" -o "$work/cpu" bash -c 'for ((i = 0; i < $0; i++)); do "$@" >/dev/null 2>&1; done' \
    "$runs" "$@"
  cpu=$(awk -v n="$runs" '{ printf "%.1f", ($1 + $2) * 1000 / n }' "$work/cpu")
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The scale we decode at: the smallest of 1/8 .. 8/8 that keeps the drawn size.
scale_for() { # drawn-width drawn-height
  local m
  for m in 1 2 3 4 5 6 7; do
    if (((6000 * m + 7) / 8 >= $1 && (4000 * m + 7) / 8 >= $2)); then echo "$m/8"; return; fi
  done
  echo "1/1"
}

printf '\nComposing %s (median of %s runs)\n' "$photo" "$runs"
printf '%-22s %9s %9s | %9s %9s %9s | %8s %8s %8s | %8s\n' case ours_ms ours_MB vips_ms im_ms djpeg_ms "/vips" "/im" "/djpeg" "mem/vips"
for run in "Stretch 1920 1080 1920 1080" "Auto-fit 1920 1080 1620 1080" "Fill 1920 1080 1920 1280" \
  "Stretch 3840 2160 3840 2160"; do
  read -r mode w h dw dh <<<"$run"
  # The peers' own words for each layout: stretched (!), fitted, or covering and cut (Fill).
  case $mode in
    Stretch) vips_size=(-s "${w}x${h}!"); im_size=(-resize "${w}x${h}!") ;;
    Auto-fit) vips_size=(-s "${w}x${h}"); im_size=(-resize "${w}x${h}") ;;
    Fill) vips_size=(-s "${w}x${h}" --smartcrop=centre); im_size=(-resize "${w}x${h}^" -gravity center -extent "${w}x${h}") ;;
  esac
  measure "$compose" "$photo" "$mode" "${w}x${h}" 000000 "$work/ours.bmp"; ours=$ms; ours_kb=$kb
  measure vipsthumbnail "$photo" "${vips_size[@]}" -o "$work/vips.ppm"; vips=$ms; vips_kb=$kb
  measure convert "$photo" "${im_size[@]}" "$work/im.bmp"; im=$ms
  scale=$(scale_for "$dw" "$dh")
  measure djpeg -scale "$scale" -bmp -outfile "$work/djpeg.bmp" "$photo"; dj=$ms
  printf '%-22s %9s %9s | %9s %9s %9s | %8s %8s %8s | %8s   (djpeg -scale %s)\n' "$mode ${w}x${h}" "$ours" \
    "$((ours_kb / 1024))" "$vips" "$im" "$dj" "$(ratio "$ours" "$vips")" "$(ratio "$ours" "$im")" \
    "$(ratio "$ours" "$dj")" "$(ratio "$ours_kb" "$vips_kb")" "$scale"
done
echo "Targets: at most 0.5x vips, 0.1x ImageMagick, 1.3x djpeg; memory at most 1.0x vips."

# Center and Tile show the photo at its own size: only the part the screen shows is
# decoded, but every row is still read to find damage anywhere in the file. Two floors:
# djpeg -crop of the same part, which reads nothing below it (a skip to the end reads no
# data), and the floor of a cropping decoder that reads every row, djpeg -crop of a part
# of the same size at the bottom (it must pass over every row above it). The target is
# against the second: a picture damaged below the part shown must not be installed.
printf '\n%-22s %9s %9s %9s | %8s %8s | %9s %9s %8s\n' case ours_ms crop_ms allrows_ms "/crop" "/allrows" ours_cpu \
  allrows_cpu "/allrows"
for run in "Center 1920 1080 2040 1460" "Tile 1920 1080 0 0"; do
  read -r mode w h cx cy <<<"$run"
  measure "$compose" "$photo" "$mode" "${w}x${h}" 000000 "$work/ours.bmp"; ours=$ms
  measure_cpu "$compose" "$photo" "$mode" "${w}x${h}" 000000 "$work/ours.bmp"; ours_cpu=$cpu
  # djpeg's BMP writer cannot crop: it writes the same rows as a PPM.
  measure djpeg -crop "${w}x${h}+${cx}+${cy}" -outfile "$work/djpeg.ppm" "$photo"; dj=$ms
  all_crop=(djpeg -crop "${w}x${h}+${cx}+$((4000 - h))" -outfile "$work/djpeg.ppm" "$photo")
  measure "${all_crop[@]}"; all=$ms
  measure_cpu "${all_crop[@]}"; all_cpu=$cpu
  printf '%-22s %9s %9s %9s | %8s %8s | %9s %9s %8s\n' "$mode ${w}x${h}" "$ours" "$dj" "$all" "$(ratio "$ours" "$dj")" \
    "$(ratio "$ours" "$all")" "$ours_cpu" "$all_cpu" "$(ratio "$ours_cpu" "$all_cpu")"
done
echo "Target: 1.1x the cropping decoder that reads every row in wall time, 1.15x in CPU time."
# That decoder writes each row as it comes; so do we, a band of rows at a time at its place
# in the bottom-up BMP file, with no screen-sized bitmap to touch first.

# The same photo with a restart marker after every row of blocks, as many cameras write
# it (re-encoded losslessly): its bands are decoded on every core, against djpeg on one.
restart=$work/photo-restart.jpg
[ -f "$restart" ] || jpegtran -restart 1 -outfile "$restart" "$photo"
printf '\nWith restart markers, on %s cores\n%-22s %9s %9s %9s | %8s %8s\n' "$(nproc)" case ours_ms one_core djpeg_ms \
  "/djpeg" "/one"
for run in "Stretch 1920 1080" "Stretch 3840 2160"; do
  read -r mode w h <<<"$run"
  measure "$compose" "$restart" "$mode" "${w}x${h}" 000000 "$work/ours.bmp"; ours=$ms
  measure "$compose" --threads=1 "$restart" "$mode" "${w}x${h}" 000000 "$work/ours.bmp"; one=$ms
  scale=$(scale_for "$w" "$h")
  measure djpeg -scale "$scale" -bmp -outfile "$work/djpeg.bmp" "$restart"; dj=$ms
  printf '%-22s %9s %9s %9s | %8s %8s   (djpeg -scale %s)\n' "$mode ${w}x${h}" "$ours" "$one" "$dj" \
    "$(ratio "$ours" "$dj")" "$(ratio "$ours" "$one")" "$scale"
done
echo "Target: at most 1.0x djpeg, the single-threaded floor."

# A picture far larger than the screen is read row by row: its peak memory should follow
# the screen, like the photo's.
huge=$work/huge-16000x16000.png
if [ ! -f "$huge" ]; then
  echo "Making a 16000 x 16000 PNG (once)..."
  vips gaussnoise "$work/noise.v" 16000 16000 --mean 128 --sigma 40
  vips cast "$work/noise.v" "$huge" uchar
  rm -f "$work/noise.v"
fi
measure "$compose" "$photo" Stretch 1920x1080 000000 "$work/ours.bmp"; photo_kb=$kb
measure "$compose" "$huge" Stretch 1920x1080 000000 "$work/ours.bmp"; huge_kb=$kb; huge_ms=$ms
measure vipsthumbnail "$huge" -s "1920x1080!" -o "$work/vips.ppm"; vips_kb=$kb
printf '
16000x16000 PNG onto 1920x1080: %s ms, peak %s MB = %sx the 24-MP JPEG'"'"'s %s MB (target: at most 2x), %sx vips
' \
  "$huge_ms" "$((huge_kb / 1024))" "$(ratio "$huge_kb" "$photo_kb")" "$((photo_kb / 1024))" "$(ratio "$huge_kb" "$vips_kb")"

# Whole desktops of several monitors: each monitor's part composed for it, written row by
# row, so the peak follows the monitors' compositions (shared where sizes repeat), never a
# whole-desktop bitmap or a full-size picture.
printf '\nThe photo filling whole desktops (median of %s runs)\n' "$runs"
printf '%-44s %9s %9s %10s\n' desktop ms peak_MB output_MP
for desk in "3840x2160" "3840x2160+0+0,3840x2160+3840+0,3840x2160-3840+0" \
  "3840x2160+0+0,2560x1440+3840+0,1080x1920-1080+0"; do
  measure "$compose" "$photo" Fill "$desk" 000000 "$work/desk.bmp"
  mp=$(identify -format '%[fx:w*h/1000000]' "$work/desk.bmp")
  printf '%-44s %9s %9s %10.1f\n' "$desk" "$ms" "$((kb / 1024))" "$mp"
done

"$compose" "$photo" Stretch 1920x1080 000000 "$work/reduced.bmp"
"$compose" --full-decode "$photo" Stretch 1920x1080 000000 "$work/full.bmp"
psnr=$(compare -metric PSNR "$work/reduced.bmp" "$work/full.bmp" null: 2>&1 || true)
printf '\nReduced-scale decode against full decode, both averaged to 1920x1080: PSNR %s dB (target: at least 40)\n' "$psnr"

if [ -x build/native/bench_picture ]; then
  build/native/bench_picture "$photo" --benchmark_min_time=0.5 | tail -n 2
fi

if [ -x build/native/bench_change ]; then
  printf '\n"Change Background" with the next wallpaper composed ahead and without\n'
  build/native/bench_change "$photo" "$huge" "$work" --benchmark_min_time=0.5 | tail -n 6
fi
