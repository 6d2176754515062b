#!/usr/bin/env bash
# hide_folders.sh FOLDER... -- COMMAND...: runs COMMAND in a mount namespace of its own, in which
# an empty folder is mounted over each FOLDER that exists: what they hold is not there for the
# command, and nothing changes for the rest of the machine. Exits 77 (skipped) where no mount
# namespace can be made, and with the command's exit code otherwise.
set -euo pipefail
folders=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  folders+=("$1")
  shift
done
[ $# -gt 1 ] || { echo "usage: hide_folders.sh FOLDER... -- COMMAND..." >&2; exit 2; }
shift
unshare -m --propagation private true 2>/dev/null || { echo "no mount namespaces here"; exit 77; }
empty=$(mktemp -d)
trap 'rmdir "$empty"' EXIT
set +e
unshare -m --propagation private bash -c '
  empty=$1
  shift
  while [ "$1" != "--" ]; do
    if [ -d "$1" ]; then mount --bind "$empty" "$1" || exit 1; fi
    shift
  done
  shift
  exec "$@"' hide "$empty" "${folders[@]}" -- "$@"
rc=$?
exit "$rc"
