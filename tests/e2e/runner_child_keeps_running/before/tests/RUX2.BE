wait
