#!/bin/sh
# Draws the map element icons (22 x 22, transparent corners) with ImageMagick
# primitives. Each kind has one glyph; the normal icon puts it on a light
# tile, the alarm or active icon on a red or green tile.
set -e
cd "$(dirname "$0")"
glyphs=$(mktemp -d)
trap 'rm -rf "$glyphs"' EXIT

cat > "$glyphs/fire.mvg" <<'G'
stroke #7a2a00 fill #ff8a00
path 'M 11,3 C 15,8 17,11 16,15 C 15,18 13,19 11,19 C 8,19 6,17 6,14 C 6,11 9,10 9,6 C 10,8 11,9 11,10 Z'
stroke none fill #ffe000
ellipse 11,15 2,3 0,360
G
cat > "$glyphs/flood.mvg" <<'G'
stroke #08306b fill #2b7bd6
path 'M 11,3 C 14,8 17,11 17,14 C 17,17 14,19 11,19 C 8,19 5,17 5,14 C 5,11 8,8 11,3 Z'
stroke none fill #bfe0ff
ellipse 8,14 1,2 0,360
G
cat > "$glyphs/beam.mvg" <<'G'
stroke #202020 fill #606060
rectangle 3,5 6,17
rectangle 15,5 18,17
stroke #e00000
line 6,8 15,8
line 6,11 15,11
line 6,14 15,14
G
cat > "$glyphs/gas.mvg" <<'G'
stroke #3d5000 fill #b8d030
circle 8,13 8,17
circle 14,13 14,17
circle 11,9 11,13
stroke none fill #e8f5a0
circle 11,13 11,15
G
cat > "$glyphs/infrared.mvg" <<'G'
stroke #202020 fill #f4f4f4
path 'M 4,16 A 7,7 0 0 1 18,16 Z'
fill none stroke #8a1010
arc 7,10 15,18 200,340
arc 9,12 13,16 200,340
stroke #202020 fill #505050
rectangle 4,16 18,18
G
cat > "$glyphs/contact.mvg" <<'G'
stroke #202020 fill #d8d8d8
rectangle 3,6 9,16
fill #606060
rectangle 13,6 19,16
line 10,11 12,11
G
cat > "$glyphs/horn.mvg" <<'G'
stroke #202020 fill #505050
rectangle 4,8 8,14
fill #c0c0c0
polygon 8,8 14,4 14,18 8,14
fill none
arc 13,7 19,15 300,60
G
cat > "$glyphs/output.mvg" <<'G'
stroke #202020 fill #f0d040
circle 11,9 11,15
fill #909090
rectangle 8,14 14,18
line 8,16 14,16
G
cat > "$glyphs/relay.mvg" <<'G'
stroke #202020 fill #c88a3a
rectangle 3,12 9,18
line 3,14 9,14
line 3,16 9,16
line 12,16 19,16
line 12,16 18,8
fill #202020
circle 12,16 12,17
circle 19,16 19,17
G
cat > "$glyphs/cancel.mvg" <<'G'
stroke #a00000 fill #ffffff stroke-width 2
circle 11,11 11,3
line 7,7 15,15
line 15,7 7,15
G

draw() { # file, tile colour, glyph
    convert -size 22x22 xc:none -fill "$2" -stroke '#404040' -draw 'roundrectangle 0,0 21,21 4,4' \
        -draw "$(cat "$glyphs/$3.mvg")" "PNG32:$1"
}

light='#eeeeee'; red='#e02020'; green='#20b040'
draw sensorfoc.png "$light" fire;           draw alarmafoc.png "$red" fire
draw sensoraigua.png "$light" flood;        draw alarmaaigua.png "$red" flood
draw sensorbarrera.png "$light" beam;       draw alarmabarrera.png "$red" beam
draw sensorgas.png "$light" gas;            draw alarmagas.png "$red" gas
draw sensorinfraroig.png "$light" infrared; draw alarmainfraroig.png "$red" infrared
draw sensorcontacte.png "$light" contact;   draw alarmacontacte.png "$red" contact
draw sortidasirena.png "$light" horn;       draw alarmasirena.png "$red" horn
draw sortidanormal.png "$light" output;     draw activatnormal.png "$green" output
draw sortidarele.png "$light" relay;        draw activatrele.png "$green" relay
convert -size 22x22 xc:none -draw "$(cat "$glyphs/cancel.mvg")" PNG32:cancel.png
