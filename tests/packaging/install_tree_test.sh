#!/usr/bin/env bash
# Installs the build into a staging folder, as a package build does, and
# checks that everything a user and the desktop look for is in place; then
# installs it again for another prefix and checks that every file stays
# below that prefix and names it.
#   install_tree_test.sh BUILD_DIR GUI(ON|OFF) MANPAGES(ON|OFF) [PATH...]
# Each PATH (below the prefix) must be installed too.
set -uo pipefail
build=$1 gui=$2 manpages=$3
shift 3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if ! DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage.log" 2>&1; then
  cat "$stage.log" >&2; rm -f "$stage.log"
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
rm -f "$stage.log"
root=$stage/usr
want=(
  bin/vurna-render bin/vurna-send
  share/bash-completion/completions/vurna
  share/bash-completion/completions/vurna-send
  share/bash-completion/completions/vurna-render
  share/vurna/examples/invoice.VRN share/vurna/examples/invoice-logo.VRN
  share/vurna/examples/logo.png share/vurna/examples/listing.VRN share/vurna/examples/errors.VRN
  share/doc/vurna/copyright share/doc/vurna/changelog.Debian.gz share/doc/vurna/README.md.gz
  "$@"
)
if [ "$gui" = ON ]; then
  want+=(
    bin/vurna share/applications/vurna.desktop share/mime/packages/vurna-report.xml
    share/metainfo/org.vurna.vurna.metainfo.xml
    share/icons/hicolor/scalable/apps/vurna.svg
    share/icons/hicolor/48x48/apps/vurna.png share/icons/hicolor/256x256/apps/vurna.png
    share/icons/hicolor/16x16/mimetypes/application-x-vurna-report.png
  )
fi
if [ "$manpages" = ON ]; then
  want+=(share/man/man1/vurna.1.gz share/man/man1/vurna-send.1.gz
         share/man/man1/vurna-render.1.gz share/man/man5/vurna-report.5.gz
         share/man/man3/vurna_client.3.gz)
fi
failed=0
for file in "${want[@]}"; do
  [ -s "$root/$file" ] || { echo "FAIL: $file was not installed" >&2; failed=1; }
done
for page in "$root"/share/man/man*/*.gz; do
  [ -e "$page" ] || continue
  gzip -t "$page" || { echo "FAIL: $page is not gzip" >&2; failed=1; }
done
if [ -d "$root/share/vurna/examples" ]; then
  (cd "$root/share/vurna/examples" && "$root/bin/vurna-render" --check invoice-logo.VRN >/dev/null) ||
    { echo "FAIL: the installed invoice-logo.VRN does not find its logo" >&2; failed=1; }
fi

# For /usr, the files that name the prefix name /usr, the autostart entry
# goes to the system's /etc/xdg, and pkg-config hands out the library
# alone (the system's folders are the compiler's anyway).
pc=$(find "$root" -name vurna-client.pc)
if [ -n "$pc" ]; then
  flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs vurna-client | xargs)
  [ "$flags" = "-lvurna-client" ] ||
    { echo "FAIL: pkg-config hands out more than the library for /usr: $flags" >&2; failed=1; }
fi
if [ "$gui" = ON ]; then
  [ -f "$stage/etc/xdg/autostart/vurna.desktop" ] ||
    { echo "FAIL: the autostart entry is not in /etc/xdg/autostart for the prefix /usr" >&2; failed=1; }
  grep -qx 'ExecStart=/usr/bin/vurna' "$root/lib/systemd/user/vurna.service" ||
    { echo "FAIL: the service does not start /usr/bin/vurna" >&2; failed=1; }
fi

# Another prefix: nothing is written outside it.
other=/opt/vurna-elsewhere
elsewhere=$(mktemp -d)
trap 'rm -rf "$stage" "$elsewhere"' EXIT
if ! DESTDIR=$elsewhere cmake --install "$build" --prefix "$other" >"$elsewhere.log" 2>&1; then
  cat "$elsewhere.log" >&2; rm -f "$elsewhere.log"
  echo "FAIL: cmake --install --prefix $other failed" >&2
  exit 1
fi
rm -f "$elsewhere.log"
outside=$(find "$elsewhere" ! -type d | grep -v "^$elsewhere$other/")
[ -z "$outside" ] || { echo "FAIL: installed outside the prefix $other: $outside" >&2; failed=1; }
if [ "$gui" = ON ]; then
  grep -qx "ExecStart=$other/bin/vurna" "$elsewhere$other/lib/systemd/user/vurna.service" ||
    { echo "FAIL: the service does not start $other/bin/vurna" >&2; failed=1; }
  [ -f "$elsewhere$other/etc/xdg/autostart/vurna.desktop" ] ||
    { echo "FAIL: the autostart entry is not below the prefix $other" >&2; failed=1; }
fi
pc=$(find "$elsewhere" -name vurna-client.pc)
if [ -n "$pc" ]; then
  grep -qx "prefix=$other" "$pc" || { echo "FAIL: $pc does not name the prefix $other" >&2; failed=1; }
fi
[ $failed -eq 0 ] && echo "ok: ${#want[@]} files installed, and nothing outside another prefix"
exit $failed
