#!/bin/bash
# Writes its argument count and its arguments, each followed by "|".
printf '%s|' "$#" "$@" > demo.ki
