#!/bin/bash
# Writes an answer, then sleeps far beyond any limit.
printf '0\r\n' > kelpa.ki
sleep 1000
