R1 = 10000
K = Rt/(Rt + R1)
NADC = NADCMax * K
