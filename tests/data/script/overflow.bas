' expect error: Floating point overflow at 4:19
' straight-line
' finite in the end, but an intermediate result overflows
Big = Rt * 1e4000 * 1e4000
Nadc = 1 / Big
