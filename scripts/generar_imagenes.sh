#!/usr/bin/env bash
# Writes the start form's and the login dialog's pictures (Ini1, Ini2) into install/utilitarios/
# as 24-bit BMP files under the .Dat names the start-up copies. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../install/utilitarios"
FUENTE=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
FUENTE2=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# name, width, height (the picture boxes of the two forms), second line
imagen() {
  /usr/bin/convert -size "$2x$3" xc:'#f5f7fa' \
    -fill '#1f4e79' -draw "rectangle 0,0 $(($2 - 1)),11" \
    -draw "rectangle 0,$(($3 - 12)) $(($2 - 1)),$(($3 - 1))" \
    -font "$FUENTE" -pointsize 64 -gravity center -annotate +0-22 'Morvanta' \
    -fill '#4a6a8a' -font "$FUENTE2" -pointsize 20 -annotate +0+38 "$4" \
    -type TrueColor -compress None "BMP3:$1.Dat"
}
imagen Ini1 498 300 'Ventas, Caja e Inventario'
imagen Ini2 500 300 'Ingreso al Sistema'
