#!/bin/bash
# Answers with the input's first word; the second test ends with exit status 3.
echo "noise on standard output"
echo "noise on standard error" >&2
read -r word < kelpa.be
word=${word%$'\r'}
printf 'answer %s\r\n' "$word" > kelpa.ki
if [ "$word" = second ]; then exit 3; fi
