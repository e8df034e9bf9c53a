#!/bin/sh
# The demo's browser where the desktop has none: visits the Google stand-in's
# consent page and follows its redirect back to Vandrel, as a browser would.
# Only loopback pages are visited.
case "$1" in
  http://127.0.0.1:*|http://localhost:*) ;;
  *) echo "demo-browser: not a page of the demo: $1" >&2; exit 1 ;;
esac
exec curl --silent --location --max-redirs 2 --max-time 30 --output /dev/null "$1"
