#!/usr/bin/env bash
# Builds the Debian package (tools/package.sh) and checks what it ships: the manual
# pages render without a warning, the desktop entry and the AppStream metadata are
# valid, and lintian finds no error in the package (its other findings are shown).
set -euo pipefail
cd "$(dirname "$0")/.."
package=$(bash tools/package.sh | tail -n 1)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for page in "$unpacked"/usr/share/man/man6/*.6.gz; do
  [ -L "$page" ] && continue
  # As lintian renders them; groff's warnings go to standard error.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
for page in zorpplay zorpdemo zorpdemo-window; do
  [ -e "$unpacked/usr/share/man/man6/$page.6.gz" ] || fail "no manual page for $page"
done
echo "ok: the manual pages render without warnings"

for entry in "$unpacked"/usr/share/applications/*.desktop; do
  output=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
  [ -z "$output" ] || fail "$(basename "$entry"): $output"
done
echo "ok: the desktop entry is valid"

output=$(appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
  fail "the AppStream metadata is not valid: $output"
echo "ok: the AppStream metadata is valid"

# lintian warns when it runs as root; the tags are what matters.
findings=$(lintian --fail-on error "$package" 2>&1) && status=0 || status=$?
grep -v '^running with root privileges' <<<"$findings" || true
[ "$status" -eq 0 ] || fail "lintian reports an error"
echo "ok: lintian reports no error; the package is $(du -k "$package" | cut -f1) KiB: $package"
exit "$failed"
