#!/bin/bash
# Crashes as a program does that writes through a bad pointer.
ulimit -c 0
kill -SEGV $$
