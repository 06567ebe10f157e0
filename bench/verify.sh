#!/usr/bin/env bash
# What a verification costs against a real restore: three backups (SIZES rows, default 100000,
# 500000 and 2000000, a table of invoices with its primary key and two indexes), each restored
# with `obnova --batch` and verified with `obnova --verify`, alternating, RUNS times (default 1).
# Prints a table: the backup's size, the restore's and the verification's wall time (medians),
# and their ratio. A verification also runs gfix's full validation of the restored file.
source "$(dirname "$0")/common.sh"
sizes=${SIZES:-100000 500000 2000000}
runs=${RUNS:-1}
seconds() { date +%s.%N; }
printf '| Rows | Backup | Restore (`--batch`) | Verification (`--verify`) | Verify / restore |\n'
printf '| --- | --- | --- | --- | --- |\n'
for rows in $sizes; do
    backup=$BENCH_DIR/Faktury.gbk
    invoices_backup "$rows" "$backup"
    restore_times=()
    verify_times=()
    for _ in $(seq "$runs"); do
        start=$(seconds)
        "$program/obnova" --batch "$backup" --no-safety-copy >/dev/null 2>&1 ||
            { echo "verify: the restore failed" >&2; exit 1; }
        restore_times+=("$(awk -v a="$(seconds)" -v b="$start" 'BEGIN { print a - b }')")
        start=$(seconds)
        "$program/obnova" --verify "$backup" >/dev/null 2>&1 ||
            { echo "verify: the verification failed" >&2; exit 1; }
        verify_times+=("$(awk -v a="$(seconds)" -v b="$start" 'BEGIN { print a - b }')")
    done
    restore=$(printf '%s\n' "${restore_times[@]}" | median)
    verify=$(printf '%s\n' "${verify_times[@]}" | median)
    printf '| %s | %s MB | %.1f s | %.1f s | %.2f |\n' "$rows" \
        "$(( $(stat -c %s "$backup") / 1048576 ))" "$restore" "$verify" \
        "$(awk -v a="$verify" -v b="$restore" 'BEGIN { print a / b }')"
    rm -rf "$program/data/Faktury"
done
