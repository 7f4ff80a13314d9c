#!/usr/bin/env bash
# Builds the school's Debian package, build/veridex_<version>_<arch>.deb, with the deployment
# settings of the environment compiled in, taken as scripts/run.sh takes them:
# VERIDEX_SERVICE_URL, VERIDEX_PUBLISHABLE_KEY, VERIDEX_STORAGE_ORIGINS, VERIDEX_SIGNIN_INFO_LABEL,
# VERIDEX_SUPPORT_EMAIL. None set: the package runs on the demo workspace.
# VERIDEX_PACKAGE_PREPARED=1 skips the set-up and the client build (the test command has done
# both, with the same settings).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
umask 022

: "${VERIDEX_SERVICE_URL:=}" "${VERIDEX_PUBLISHABLE_KEY:=}" "${VERIDEX_STORAGE_ORIGINS:=}"
: "${VERIDEX_SIGNIN_INFO_LABEL:=veridex-desktop-signin-v1}" "${VERIDEX_SUPPORT_EMAIL:=support@veridex.app}"
export VERIDEX_SIGNIN_INFO_LABEL VERIDEX_SUPPORT_EMAIL

if [ "${VERIDEX_PACKAGE_PREPARED:-0}" != 1 ]; then
  scripts/setup.sh
  (cd client && npm run -s build)
fi

# Debian's hardening flags (fortified functions, full RELRO, stack protector); no debug info,
# since the package ships the executable stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS | sed 's/-g\b//') $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS | sed 's/-g\b//') $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

# Always from an empty build directory: nothing a previous build left behind reaches the package.
build="$root/build/package"
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERIDEX_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DVERIDEX_SERVICE_URL=$VERIDEX_SERVICE_URL" "-DVERIDEX_PUBLISHABLE_KEY=$VERIDEX_PUBLISHABLE_KEY" \
  "-DVERIDEX_STORAGE_ORIGINS=$VERIDEX_STORAGE_ORIGINS" \
  "-DVERIDEX_SIGNIN_INFO_LABEL=$VERIDEX_SIGNIN_INFO_LABEL" "-DVERIDEX_SUPPORT_EMAIL=$VERIDEX_SUPPORT_EMAIL" \
  >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target veridex

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
if [ "$version" != "$changelog_version" ]; then
  echo "packaging/changelog names $changelog_version, the project is $version: add an entry" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
# File times in the package are those of the release, so the same sources give the same package.
SOURCE_DATE_EPOCH=$(date -d "$(dpkg-parsechangelog -l packaging/changelog -S Date)" +%s)
export SOURCE_DATE_EPOCH

stage="$build/stage"
DESTDIR="$stage" cmake --install "$build" --strip >/dev/null
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/veridex"
doc="$stage/usr/share/doc/veridex"
gzip -9n <packaging/changelog >"$doc/changelog.gz"
gzip -9nf "$stage/usr/share/man/man1/veridex.1"

# Depends from the libraries the executable links, as Debian's own tools compute it.
shlibs="$build/shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: veridex\n\nPackage: veridex\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O -e"$stage/usr/bin/veridex" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }

if [ -n "$VERIDEX_SERVICE_URL" ] && [ -n "$VERIDEX_PUBLISHABLE_KEY" ]; then
  configured=" This build signs in to $VERIDEX_SERVICE_URL."
else
  configured=" This build has no service configured and runs on the built-in demo school."
fi

mkdir -p "$stage/DEBIAN"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage/usr" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/veridex"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<EOF
Package: veridex
Version: $version
Architecture: $arch
Maintainer: The Veridex authors <support@veridex.app>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Recommends: desktop-file-utils, gnome-keyring
Section: education
Priority: optional
Homepage: https://veridex.app/
Description: desktop app of a school assessment service
 Veridex is the desktop app of a school assessment service for Information
 Technology, standards XI and XII of the Maharashtra State Board, made for
 school computer labs. Students practise and sit timed class tests; teachers
 write, import and review questions, build papers, assign tests and release
 results; school administrators run people, classes, years, consent and
 privacy. Every screen speaks English and Marathi.
 .
 Sign-in opens in the web browser and comes back through veridex: links,
 which the package's desktop entry hands to the app for every user.
$configured
EOF
chmod 0644 "$stage/DEBIAN/control"

deb="$root/build/veridex_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb ($(stat -c %s "$deb") bytes; the executable $(stat -c %s "$stage/usr/bin/veridex") bytes)"
