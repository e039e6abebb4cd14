#!/bin/bash
read -r word < rux.be
word=${word%$'\r'}
if [ "$word" = leave ]; then
  # A child that would write its mark a second later, long after this program has ended.
  (sleep 1; echo late > late.txt) &
  exit 0
fi
# The next test lasts long enough for the mark to appear, had the child not been stopped.
sleep 2
