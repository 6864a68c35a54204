#!/usr/bin/env bash
# The module folders stand in one order, each on the ones before it: an
# include of a folder later in the order is a wrong-way dependency. Every such
# line is printed with its file and line number, and the check fails.
#
#   include_order.sh ROOT [MODULE...]
#
# The modules named (the folders the build takes its sources from) must all
# have a place in the order, so that a new folder cannot go unchecked.
set -euo pipefail

order=(platform support views languages files search navigation app)

root="${1:?usage: include_order.sh ROOT [MODULE...]}"
shift
status=0

for module in "$@"; do
    if [[ " ${order[*]} " != *" $module "* ]]; then
        echo "$module/ is built but has no place in the order: ${order[*]}"
        status=1
    fi
done

files=0
for ((rank = 0; rank < ${#order[@]}; ++rank)); do
    folder="${order[rank]}"
    if [ ! -d "$root/$folder" ]; then
        echo "$root/$folder is missing"
        status=1
        continue
    fi
    files=$((files + $(find "$root/$folder" -name '*.h' -o -name '*.cpp' | wc -l)))
    later=("${order[@]:rank+1}")
    [ ${#later[@]} -gt 0 ] || continue
    alternatives=$(IFS='|'; echo "${later[*]}")
    if grep -rnE --include='*.h' --include='*.cpp' \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($alternatives)/" "$root/$folder"; then
        echo "^ $folder/ includes a folder after it in the order: ${order[*]}"
        status=1
    fi
done

if [ "$files" -eq 0 ]; then
    echo "no sources found under $root"
    status=1
fi
[ "$status" -ne 0 ] || echo "$files files, every include points down the order: ${order[*]}"
exit "$status"
