#!/usr/bin/env bash
# Installs the build into a staging folder, as a package build does, and
# checks that everything a user and the desktop look for is in place.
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
  share/doc/vurna/copyright share/doc/vurna/changelog.Debian.gz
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
         share/man/man1/vurna-render.1.gz share/man/man5/vurna-report.5.gz)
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
[ $failed -eq 0 ] && echo "ok: ${#want[@]} files installed"
exit $failed
