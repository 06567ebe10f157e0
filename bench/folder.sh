#!/usr/bin/env bash
# A folder restored several at a time against the same backups restored one after another:
# COUNTS folders (default 4 and 8 backups) of one backup of ROWS rows (default 1000000, a table
# of invoices with its primary key and two indexes) under names of their own (each its own
# database). For each, alternating RUNS times (default 3): a shell loop running
# `obnova --batch FILE` for each backup in turn, `obnova --batch FOLDER --jobs 1`, and
# `obnova --batch FOLDER` (every core). Prints a table of the medians and the ratio of the folder
# at every core to the loop.
source "$(dirname "$0")/common.sh"
counts=${COUNTS:-4 8}
rows=${ROWS:-1000000}
runs=${RUNS:-3}
seconds() { date +%s.%N; }
since() { awk -v a="$(seconds)" -v b="$1" 'BEGIN { print a - b }'; }
invoices_backup "$rows" "$BENCH_DIR/Faktury.gbk"
size_mb=$(( $(stat -c %s "$BENCH_DIR/Faktury.gbk") / 1048576 ))
printf 'Machine: %s cores; backup: %s rows, %s MB\n\n' "$(nproc)" "$rows" "$size_mb"
printf '| Backups | One after another (loop) | Folder, `--jobs 1` | Folder, every core | Every core / loop |\n'
printf '| --- | --- | --- | --- | --- |\n'
for count in $counts; do
    folder=$BENCH_DIR/slozka-$count
    mkdir -p "$folder"
    for i in $(seq "$count"); do cp "$BENCH_DIR/Faktury.gbk" "$folder/Faktury$i.gbk"; done
    loop_times=()
    one_times=()
    all_times=()
    for _ in $(seq "$runs"); do
        rm -rf "$program/data"/Faktury*
        start=$(seconds)
        for backup in "$folder"/*.gbk; do
            "$program/obnova" --batch "$backup" --no-safety-copy >/dev/null 2>&1 ||
                { echo "folder: the restore of $backup failed" >&2; exit 1; }
        done
        loop_times+=("$(since "$start")")
        rm -rf "$program/data"/Faktury*
        start=$(seconds)
        "$program/obnova" --batch "$folder" --no-safety-copy --jobs 1 >/dev/null 2>&1 ||
            { echo "folder: the folder one at a time failed" >&2; exit 1; }
        one_times+=("$(since "$start")")
        rm -rf "$program/data"/Faktury*
        start=$(seconds)
        "$program/obnova" --batch "$folder" --no-safety-copy >/dev/null 2>&1 ||
            { echo "folder: the folder at every core failed" >&2; exit 1; }
        all_times+=("$(since "$start")")
    done
    loop=$(printf '%s\n' "${loop_times[@]}" | median)
    one=$(printf '%s\n' "${one_times[@]}" | median)
    all=$(printf '%s\n' "${all_times[@]}" | median)
    printf '| %s | %.1f s | %.1f s | %.1f s | %.2f |\n' "$count" "$loop" "$one" "$all" \
        "$(awk -v a="$all" -v b="$loop" 'BEGIN { print a / b }')"
    rm -rf "$folder" "$program/data"/Faktury*
done
