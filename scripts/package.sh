#!/usr/bin/env bash
# Builds the Debian packages lanthorn, lanthorn-cli and lanthorn-boardsim into build-package/
# (or $LANTHORN_PACKAGE_BUILD_DIR) with Debian's build flags, checks the desktop entry and
# metainfo, lists what each package holds, has lintian check them (any error or warning
# fails) and runs the programs from an unpacked copy, without a display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/install-deps.sh dpkg-dev desktop-file-utils appstream lintian

build_dir="${LANTHORN_PACKAGE_BUILD_DIR:-build-package}"
app_id=org.lanthorn.Configurator

desktop-file-validate "data/$app_id.desktop"
appstreamcli validate --no-net "data/$app_id.metainfo.xml"

# LANTHORN_BUILD_TYPE and LANTHORN_CMAKE_OPTIONS as scripts/build.sh takes them (a compiler
# launcher, say); a Release build unless told. The compiler and linker flags are Debian's
# for packages, with every hardening feature (fortified functions, stack protector, read-only
# relocations bound at start); given on each run, as CMake reads CXXFLAGS and LDFLAGS from
# the environment only when it first configures a directory.
read -r -a options <<< "${LANTHORN_CMAKE_OPTIONS:-}"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${LANTHORN_BUILD_TYPE:-Release}" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DLANTHORN_BUILD_TESTS=OFF -DLANTHORN_BUILD_BENCH=OFF "${options[@]}" >/dev/null
cmake --build "$build_dir" -j2 --target lanthorn lanthorn-cli boardsim boardsim-man-page \
  lanthorn-private-lan-man-page debian-changelog
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB)

fail() {
  echo "package: $*" >&2
  exit 1
}
find_deb() {
  local found=("$build_dir/$1"_*.deb)
  [ -f "${found[0]}" ] || fail "no $1 package in $build_dir"
  echo "${found[0]}"
}
app_deb="$(find_deb lanthorn)"
cli_deb="$(find_deb lanthorn-cli)"
sim_deb="$(find_deb lanthorn-boardsim)"

for deb in "$app_deb" "$cli_deb" "$sim_deb"; do
  echo
  echo "== $deb"
  dpkg-deb -f "$deb" Package Version Architecture Maintainer Depends
  dpkg-deb -c "$deb"
  case "$(dpkg-deb -f "$deb" Depends)" in
    *libc6*) ;;
    *) fail "$deb: no computed library dependencies" ;;
  esac
done
case "$(dpkg-deb -f "$app_deb" Depends)" in
  *libqt6widgets6*) ;;
  *) fail "$app_deb does not depend on the Qt libraries it links" ;;
esac
# The program without a window needs none of the window's libraries.
case "$(dpkg-deb -f "$cli_deb" Depends)" in
  *libqt6widgets6* | *libqt6gui6*) fail "$cli_deb depends on the window's Qt libraries" ;;
  *libqt6network6*) ;;
  *) fail "$cli_deb does not depend on the Qt libraries it links" ;;
esac

# Debian's own checks, as the archive would run them; the info tags are shown, not fatal.
echo
echo "== lintian"
lintian --fail-on error,warning --display-info "$app_deb" "$cli_deb" "$sim_deb" ||
  fail "lintian found errors or warnings"

# Dependencies resolve against the configured archives (a simulation: nothing is installed).
apt-get install --simulate "./$app_deb" "./$cli_deb" "./$sim_deb" >/dev/null ||
  fail "the packages' dependencies do not resolve"

unpacked="$(mktemp -d -t lanthorn-deb.XXXXXX)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$app_deb" "$unpacked"
dpkg-deb -x "$cli_deb" "$unpacked"
dpkg-deb -x "$sim_deb" "$unpacked"

expected=(
  usr/bin/lanthorn
  usr/share/man/man1/lanthorn.1.gz
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  usr/bin/lanthorn-cli
  usr/share/man/man1/lanthorn-cli.1.gz
  usr/share/bash-completion/completions/lanthorn-cli
  "usr/lib/systemd/system/lanthorn-relay@.service"
  usr/bin/boardsim
  usr/share/man/man1/boardsim.1.gz
  usr/bin/lanthorn-private-lan
  usr/share/man/man1/lanthorn-private-lan.1.gz
)
for package in lanthorn lanthorn-cli lanthorn-boardsim; do
  expected+=("usr/share/doc/$package/copyright" "usr/share/doc/$package/changelog.gz")
done
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
  [ -f "$unpacked/$path" ] || fail "$path is not in the packages"
done
desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop"
grep -qx 'ExecStart=/usr/bin/lanthorn-cli relay $RELAY_OPTIONS' \
  "$unpacked/usr/lib/systemd/system/lanthorn-relay@.service" ||
  fail "the relay's unit does not start the packaged lanthorn-cli"

# As a user would start it from a terminal without a desktop session.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
version="$(dpkg-deb -f "$app_deb" Version)"
echo
echo "== $unpacked/usr/bin/lanthorn --version"
out="$("${no_display[@]}" "$unpacked/usr/bin/lanthorn" --version)"
echo "$out"
[ "$out" = "lanthorn $version" ] || fail "--version printed '$out', expected 'lanthorn $version'"

echo "== $unpacked/usr/bin/lanthorn --help"
out="$("${no_display[@]}" "$unpacked/usr/bin/lanthorn" --help)"
echo "$out"
case "$out" in
  Usage:*--version*) ;;
  *) fail "--help printed no usage" ;;
esac

echo "== $unpacked/usr/bin/lanthorn-cli --version"
out="$("${no_display[@]}" "$unpacked/usr/bin/lanthorn-cli" --version)"
echo "$out"
[ "$out" = "lanthorn-cli $version" ] ||
  fail "lanthorn-cli --version printed '$out', expected 'lanthorn-cli $version'"

echo "== $unpacked/usr/bin/boardsim --help"
"$unpacked/usr/bin/boardsim" --help >/dev/null || fail "boardsim --help failed"
echo
echo "package: $(basename "$app_deb"), $(basename "$cli_deb") and $(basename "$sim_deb") built and checked"
