#!/usr/bin/env bash
# The manual pages tell what --help tells: every option and every exit status the program names
# in its help is in each page, and each page names no option the program does not have.
# Usage: man-matches-help.sh PROGRAM PAGE...
set -uo pipefail
program=$1
shift
help=$(env -u DISPLAY "$program" --help) || { echo "FAILED: $program --help"; exit 1; }
options=$(grep -oE '(^| )(--[a-z-]+|/\?)' <<<"$help" | tr -d ' ' | sort -u)
statuses=$(sed -n '/^Návratový kód:/,/^$/p' <<<"$help" | grep -oE '^  [0-9]+' | tr -d ' ')
[ -n "$options" ] && [ -n "$statuses" ] || { echo "FAILED: no options or statuses in the help"; exit 1; }
failed=0
for page in "$@"; do
    # The page's text as troff means it: "\-" is a hyphen.
    text=$(sed 's/\\-/-/g' "$page")
    for option in $options; do
        grep -qF -- "$option" <<<"$text" || { echo "FAILED: $page lacks $option"; failed=1; }
    done
    for status in $statuses; do
        grep -qx "\.B $status" <<<"$text" || { echo "FAILED: $page lacks exit status $status"; failed=1; }
    done
    for option in $(grep -oE -- '--[a-z-]+' <<<"$text" | sort -u); do
        grep -qxF -- "$option" <<<"$options" || { echo "FAILED: $page names $option, which the program has not"; failed=1; }
    done
    page_statuses=$(sed -n '/^\.SH \(EXIT STATUS\|NÁVRATOVÝ KÓD\)/,/^\.SH/p' "$page" | grep -oE '^\.B [0-9]+$' | cut -d' ' -f2)
    for status in $page_statuses; do
        grep -qx "$status" <<<"$statuses" || { echo "FAILED: $page names exit status $status, which the help does not"; failed=1; }
    done
done
[ "$failed" -eq 0 ] && echo "manual pages match --help: $(wc -w <<<"$options") options, $(wc -w <<<"$statuses") exit statuses"
exit "$failed"
