#!/bin/sh
# under-limits.sh "MB..." COMMAND...: runs COMMAND once under each of these limits on its data, and fails if
# it fails under any of them, naming each.
limits=$1
shift
failed=0
for limit in $limits; do
    (ulimit -d $((limit * 1024)) && exec "$@") || {
        echo "failed under a limit of $limit MB"
        failed=1
    }
done
exit $failed
