leave
