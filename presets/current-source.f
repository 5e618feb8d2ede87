' Constant-current source: I_SOURCE through the thermistor, its voltage to the ADC
'
'        I_SOURCE
'           |
'           +-- ADC input (reference V_REF)
'           |
'          [Rt]
'           |
'          GND
'
' Vin = I_SOURCE * Rt.
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / V_REF.
'
' param I_SOURCE = 50E-6 A "Current of the source through the thermistor" tolerance 1%
' param V_REF = 2.5 V "ADC reference voltage" tolerance 0.5%
FS = NADCMax + 1
Vin = I_SOURCE * Rt
Nadc = FS * Vin / V_REF
Pth = I_SOURCE * I_SOURCE * Rt
