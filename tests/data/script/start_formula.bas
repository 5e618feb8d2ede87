' expect: 127.5
R1 = 5000
K = Rt/(Rt + R1)
NADC = NADCMax * K
