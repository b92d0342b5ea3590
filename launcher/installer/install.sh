#!/bin/sh
# Runs inside the unpacked installer: puts the client under the user's own data folder and adds
# it, with its icon, to the desktop's application menu. Needs no root; a second run replaces the
# first.
set -eu

data=${XDG_DATA_HOME:-}
case $data in
/*) ;;
*) data=$HOME/.local/share ;;
esac
dest=$data/quillet
apps=$data/applications
icons=$data/icons/hicolor/256x256/apps
program=$dest/QuilletClient
icon=$icons/quillet-client.png

case $program in
*'
'*)
  echo "install: the folder name holds a line break: $dest" >&2
  exit 1
  ;;
esac

mkdir -p "$dest" "$apps" "$icons"

# Each file is written beside its final name and renamed, so a failed run leaves the earlier
# installation whole.
tmp=
trap 'rm -f "$tmp"' EXIT
# place FILE MODE: the unpacked FILE into the client's folder.
place() {
  tmp=$(mktemp "$dest/.$1.XXXXXX")
  cp "$1" "$tmp"
  chmod "$2" "$tmp"
  mv -f "$tmp" "$dest/$1"
}
# The spreadsheet reader and the web view module go first: the client is never there without them.
place quillet-xlsreader 755
place libquillet_webview.so 644
place QuilletClient 755

tmp=$(mktemp "$icons/.quillet-client.XXXXXX")
cp quillet-client.png "$tmp"
chmod 644 "$tmp"
mv -f "$tmp" "$icon"

# Exec takes the path in double quotes: " ` $ \ are escaped inside them, then every backslash is
# doubled by the file's string rule, and % is doubled by the field-code rule.
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
# Icon is a plain string: only the backslash is escaped.
icon_value=$(printf '%s' "$icon" | sed -e 's/\\/\\\\/g')
tmp=$(mktemp "$apps/.quillet-client.XXXXXX")
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Quillet 企业名片管理
Exec="$quoted"
Icon=$icon_value
Terminal=false
Categories=Office;
ENTRY
chmod 644 "$tmp"
mv -f "$tmp" "$apps/quillet-client.desktop"
trap - EXIT

echo "install: Quillet is installed in $dest"
