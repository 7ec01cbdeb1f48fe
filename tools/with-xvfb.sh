#!/usr/bin/env bash
# Runs a command under a private Xvfb (640x480, 24-bit; tests/e2e/xvfb.bash starts it and
# waits until a client can connect) and exits with the command's status; the server is
# stopped afterwards. Exit status 1 when no server could be started, 2 on a usage error.
# Usage: tools/with-xvfb.sh COMMAND [ARGUMENT...]
set -uo pipefail
case ${1:-} in
  ""|-h|--help)
    echo "usage: tools/with-xvfb.sh COMMAND [ARGUMENT...]" >&2
    [ $# -ge 1 ] && exit 0 || exit 2 ;;
esac
source "$(dirname "$0")/../tests/e2e/xvfb.bash"
server_dir=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$server_dir"' EXIT
xvfb_start "$server_dir" || { echo "with-xvfb: no X server could be started" >&2; exit 1; }
"$@"
