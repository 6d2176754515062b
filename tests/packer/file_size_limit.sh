#!/bin/bash
# reader-pack under a file-size limit (ulimit -f): the image write fails with a message and exit
# code 1, and neither the image nor a temporary file is left behind.
set -u
pack=$1
manuscript=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
(ulimit -f 1 && exec "$pack" "$manuscript" -o out.img) 2> err.txt
code=$?
if [ "$code" != 1 ]; then
  echo "exit code $code, expected 1"
  cat err.txt
  exit 1
fi
if ! grep -q 'out.img' err.txt; then
  echo "no message naming the image:"
  cat err.txt
  exit 1
fi
left=$(ls -A | grep -v '^err.txt$')
if [ -n "$left" ]; then
  echo "left behind: $left"
  exit 1
fi
