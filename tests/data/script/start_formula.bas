' expect: 127.5
' straight-line
R1 = 5000
K = Rt/(Rt + R1)
NADC = NADCMax * K
