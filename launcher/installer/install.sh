#!/bin/sh
# Runs inside the unpacked installer: puts the client under the user's own data folder and adds
# it to the desktop's application menu. Needs no root; a second run replaces the first.
set -eu

data=${XDG_DATA_HOME:-}
case $data in
/*) ;;
*) data=$HOME/.local/share ;;
esac
dest=$data/quillet
apps=$data/applications
program=$dest/QuilletClient

case $program in
*'
'*)
  echo "install: the folder name holds a line break: $dest" >&2
  exit 1
  ;;
esac

mkdir -p "$dest" "$apps"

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
place QuilletClient 755
# The web view module beside the client, which loads it for the merchant page.
place libquillet_webview.so 644

# Exec takes the path in double quotes: " ` $ \ are escaped inside them, then every backslash is
# doubled by the file's string rule, and % is doubled by the field-code rule.
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
tmp=$(mktemp "$apps/.quillet-client.XXXXXX")
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Quillet 企业名片管理
Exec="$quoted"
Terminal=false
Categories=Office;
ENTRY
chmod 644 "$tmp"
mv -f "$tmp" "$apps/quillet-client.desktop"
trap - EXIT

echo "install: Quillet is installed in $dest"
