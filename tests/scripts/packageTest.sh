#!/usr/bin/env bash
# The Debian package: made by CPack from the build, unpacked into a temporary root with dpkg -x,
# and run from there as an installed program (the system database found in ../share/tambril) on
# the bundled sample and, when the shared fixtures are there, on a real HEC-RAS project; then
# checked by lintian, which must find no error. Exits 77 (skipped) without dpkg-deb or cpack.
#   packageTest.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in dpkg-deb cpack; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed, so the package cannot be made here"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

version=$("$build/bin/tambril-sheets" --version | awk '{print $2}')
if ! (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
deb="$work/package/tambril_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$work/package")"

[ "$(dpkg-deb -f "$deb" Package)" = tambril ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6gui6 libsqlite3-0 libhdf5 hershey-fonts-data; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/tambril-sheets ./usr/bin/tambril-plot ./usr/bin/prninst ./usr/share/tambril/tambril.mdb \
            ./usr/share/tambril/tambril.pdf ./usr/share/applications/tambril.desktop \
            ./usr/share/mime/packages/tambril-hecras.xml ./usr/share/icons/hicolor/scalable/apps/tambril.svg \
            ./usr/share/man/man1/tambril-sheets.1.gz ./usr/share/man/man1/prninst.1.gz \
            ./usr/share/doc/tambril/copyright ./usr/share/doc/tambril/changelog.gz; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
# The desktop program, when it was built, with its manual page: the desktop entry starts it.
if [ -x "$build/bin/tambril" ]; then
  for file in ./usr/bin/tambril ./usr/share/man/man1/tambril.1.gz; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
  done
fi

dpkg -x "$deb" "$work/root"
programs="$work/root/usr/bin"
for program in tambril-sheets tambril-plot prninst; do
  said=$("$programs/$program" --version)
  [ "$said" = "$program $version" ] || fail "$program --version says \"$said\""
done

# Installed, the programs' folder holds no system database: the one in ../share/tambril is used.
[ ! -e "$programs/tambril.mdb" ] || fail "a system database beside the installed programs"
mkdir -p "$work/out"
projects=("$source/examples/sample/sample.prj")
[ -f "$source/../shared/fixtures/hecras/G109/G109_00_00.prj" ] && projects+=("$source/../shared/fixtures/hecras/G109/G109_00_00.prj")
for project in "${projects[@]}"; do
  name=$(basename "$project" .prj)
  HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" "$programs/tambril-sheets" "$project" --dxf "$work/out/$name.dxf" --save-db "$work/out/$name.mdb" \
    --quiet >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; fail "the installed tambril-sheets failed on $project"; }
  for ext in dxf pnl mdb; do
    [ -s "$work/out/$name.$ext" ] || fail "no $name.$ext from $project"
  done
  "$programs/tambril-plot" "$work/out/$name.dxf" --info | grep -q LINE || fail "the installed tambril-plot reads no line in $name.dxf"
done
# The installed batch program, like the desktop program, made the user's own copy of the shipped
# system database in the user's data folder and worked from it.
cmp -s "$work/root/usr/share/tambril/tambril.mdb" "$work/home/.local/share/TAMBRIL/tambril.mdb" ||
  fail "no user's copy of the system database in ~/.local/share/TAMBRIL"

# The file types the desktop entry names, as a file manager's type lookup (GIO, over the system's
# shared MIME database with the package's file added) sees real-looking files.
if command -v update-mime-database >/dev/null 2>&1 && command -v gio >/dev/null 2>&1 &&
   [ -f /usr/share/mime/packages/freedesktop.org.xml ]; then
  mkdir -p "$work/mime/mime/packages" "$work/files"
  cp /usr/share/mime/packages/freedesktop.org.xml "$work/root/usr/share/mime/packages/tambril-hecras.xml" \
     "$work/mime/mime/packages/"
  update-mime-database "$work/mime/mime" 2>/dev/null
  printf 'Proj Title=Willow Creek\r\nCurrent Plan=p01\r\n' >"$work/files/creek.prj"
  printf 'PROJCS["NAD83 / Texas Central"]' >"$work/files/map.prj"
  printf '\211HDF\r\n\032\n' >"$work/files/creek.p01.hdf"
  cp "$work/files/creek.p01.hdf" "$work/files/creek.p12.hdf"
  cp "$work/files/creek.p01.hdf" "$work/files/other.hdf"
  for expected in creek.prj=application/x-hecras-project creek.p01.hdf=application/x-hecras-plan-results \
                  creek.p12.hdf=application/x-hecras-plan-results map.prj=text/plain other.hdf=application/x-hdf; do
    file=${expected%%=*}
    type=$(XDG_DATA_DIRS="$work/mime" XDG_DATA_HOME="$work/none" gio info -a standard::content-type "$work/files/$file" |
           sed -n 's/.*standard::content-type: //p')
    [ "$type" = "${expected#*=}" ] || fail "$file is taken for $type, not ${expected#*=}"
  done
  grep -q '^MimeType=application/x-hecras-project;application/x-hecras-plan-results;image/vnd.dxf;image/vnd.dwg;$' \
    "$work/root/usr/share/applications/tambril.desktop" || fail "the desktop entry's MimeType"
else
  echo "update-mime-database or gio is not installed: the file types were not checked"
fi

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian found errors"; }
  cat "$work/lintian.log"
else
  echo "lintian is not installed: the package was not checked by it"
fi
echo "package test: $deb built, installed into a temporary root and run on ${#projects[@]} projects"
