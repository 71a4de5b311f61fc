# shellcheck shell=bash
# The Moon's phase on a 1024x768 screenshot, measured the same way for the Windows saver
# and the Linux program. Sourced after e2e_common.sh (it writes masks into $tmp).
#
# The untextured Moon: its day side at least the ambient 0.08 of 0.9978 (20 levels) and
# more with the Sun's cosine, its night side in earthlight up to 0.40 x 0.9978 x (1 - k) at
# the centre. The lit threshold stays above the brightest earthlight, and the share expected
# above it is the disc's share whose light passes it: where the cosine to the Sun exceeds
# c = (level / 254.4 - 0.08) / 0.99 with the Sun at phase angle i (cos i = 2k - 1).

# disc_mask NAME RADIUS: the Moon's disc at the centre (512, 384), 5 px inside its edge, clear
# of the glow ring.
disc_mask() {
  convert -size 1024x768 xc:black -fill white -draw "circle 512,384 $((512 + ${2%.*} - 5)),384" "$tmp/$1.png"
}
# lit_share IMAGE MASK LEVEL: share of the masked pixels whose red is above LEVEL (0..255).
lit_share() {
  convert "$1" -channel R -separate +channel -threshold "$(awk -v l="$3" 'BEGIN { printf "%.3f", l / 2.55 }')%" \
    "$2" -compose multiply -composite -format '%[fx:mean]' info:
}
# phase_level K: the lit threshold for the illuminated fraction K.
phase_level() {
  awk -v k="$1" 'BEGIN { l = 0.40 * 254.439 * (1 - k) + 3; printf "%.1f", l < 21.4 ? 21.4 : l }'
}
# expected_share K LEVEL RADIUS: the disc's share above LEVEL for the fraction K.
expected_share() {
  awk -v k="$1" -v level="$2" -v r="$3" 'BEGIN {
    c = (level / 254.439 - 0.08) / 0.99; ci = 2 * k - 1; si = sqrt(1 - ci * ci);
    inner = (r - 5) / r; n = 0; lit = 0;
    for (i = -200; i <= 200; i++) for (j = -200; j <= 200; j++) {
      x = i / 200 * inner; y = j / 200 * inner; rr = x * x + y * y;
      if (rr > inner * inner) continue;
      n++; if (x * si + sqrt(1 - rr) * ci > c) lit++;
    }
    printf "%.4f", lit / n }'
}
# moon_phase IMAGE K RADIUS: prints "SHARE LEVEL EXPECTED" (the lit share seen in the disc,
# its threshold and the share expected), and leaves the halves' masks for lit_side.
moon_phase() {
  local image=$1 k=$2 radius=$3 level disc lit
  disc_mask disc "$radius"
  convert "$tmp/disc.png" -fill black -draw 'rectangle 0,0 511,767' "$tmp/right.png"
  convert "$tmp/disc.png" -fill black -draw 'rectangle 512,0 1023,767' "$tmp/left.png"
  convert "$tmp/disc.png" -fill black -draw 'rectangle 0,384 1023,767' "$tmp/top.png"
  convert "$tmp/disc.png" -fill black -draw 'rectangle 0,0 1023,383' "$tmp/bottom.png"
  disc=$(convert "$tmp/disc.png" -format '%[fx:mean]' info:)
  level=$(phase_level "$k")
  lit=$(lit_share "$image" "$tmp/disc.png" "$level")
  awk -v l="$lit" -v d="$disc" -v level="$level" -v w="$(expected_share "$k" "$level" "$radius")" \
    'BEGIN { printf "%.4f %s %s\n", l / d, level, w }'
}
# lit_side IMAGE LEVEL [AXES]: the side the lit part leans to after moon_phase ("right-up",
# "left", "" ...), one axis only where its halves differ by 2 points; with AXES (a side such
# as "left-up"), only the axes it names are told.
lit_side() {
  local r l t b
  r=$(lit_share "$1" "$tmp/right.png" "$2") l=$(lit_share "$1" "$tmp/left.png" "$2")
  t=$(lit_share "$1" "$tmp/top.png" "$2") b=$(lit_share "$1" "$tmp/bottom.png" "$2")
  awk -v r="$r" -v l="$l" -v t="$t" -v b="$b" -v axes="${3-right-left-up-down}" 'BEGIN {
    h = r - l > 0.02 ? "right" : (l - r > 0.02 ? "left" : "");
    v = t - b > 0.02 ? "up" : (b - t > 0.02 ? "down" : "");
    if (axes !~ /right|left/) h = ""; if (axes !~ /up|down/) v = "";
    print h (h != "" && v != "" ? "-" : "") v }'
}
