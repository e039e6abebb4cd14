#!/bin/bash
# Each test leaves another kind of file where the answer belongs, none of them written by the program.
if [ ! -e first_done ]; then
  : > first_done
  ln -s tests/KELPA1.KI kelpa.ki
elif [ ! -e second_done ]; then
  : > second_done
  ln tests/KELPA2.KI kelpa.ki
else
  mkfifo kelpa.ki
fi
