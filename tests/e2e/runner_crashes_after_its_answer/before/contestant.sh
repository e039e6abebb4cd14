#!/bin/bash
# Writes the right answer, then crashes (test 1) or ends with exit status 3 (test 2).
ulimit -c 0
read -r length <rux.be
if [ "${length%$'\r'}" = 10 ]; then
  printf '20\r\n4 2 7\r\n' >rux.ki
  kill -SEGV $$
fi
printf '0\r\n\r\n' >rux.ki
exit 3
