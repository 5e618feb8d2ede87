' expect error: Expected ) but found 'x' at 2:16
Nadc = (Rt + 1 x
