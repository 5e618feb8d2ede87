' expect: 9
' straight-line
' every register operator, host assignment and reuse of one variable
Rt = Rt / 1000
x = -(Rt - 2) * 3
x = x + A * 0 - B * 0
Nadc = x / -1 + Rt - 5
