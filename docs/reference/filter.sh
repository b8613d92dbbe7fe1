#!/bin/sh
# Doxygen's input filter for one header: puts it in the reference group of its folder.
# filter.sh <header>
file=$1
case "$file" in
  */platform/db/keyset/*)   group=db_keyset ;;
  */platform/db/sqlite/*)   group=db_sqlite ;;
  */platform/db/postgres/*) group=db_postgres ;;
  */platform/*)             group=$(echo "$file" | sed 's|.*/platform/\([^/]*\)/.*|\1|') ;;
  *)                        group=$(basename "$(dirname "$file")") ;;
esac
exec awk -v group="$group" -f "$(dirname "$0")/filter.awk" "$file"
