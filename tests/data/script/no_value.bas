' expect error: Variable Gain has no value at 3:18
' read before it is assigned: never register code
Nadc = NADCMax * Gain
Gain = 2
