' expect: 170.666666666667
' straight-line
' a divider with the thermistor on the reference side: code = FS * R1 / (Rt + R1)
R1 = 10000 : FS = NADCMax + 1
Nadc = FS * R1 / (Rt + R1) - -NADCMin
