' Pull-up divider fed from a supply V_SUPPLY that is not the ADC reference V_REF
'
'   V_SUPPLY --[ R_PULLUP ]--+-- ADC input (reference V_REF)
'                            |
'                           [Rt]
'                            |
'                           GND
'
' Vin = V_SUPPLY * Rt / (Rt + R_PULLUP). Not ratiometric: the table holds only while
' V_SUPPLY and V_REF keep their values.
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / V_REF.
'
' param R_PULLUP = 22K ohm "Pull-up resistor from the ADC input to the supply" tolerance 1%
' param V_SUPPLY = 3.3 V "Supply voltage feeding the divider" tolerance 1%
' param V_REF = 2.5 V "ADC reference voltage" tolerance 0.5%
FS = NADCMax + 1
Vin = V_SUPPLY * Rt / (Rt + R_PULLUP)
Nadc = FS * Vin / V_REF
I = V_SUPPLY / (Rt + R_PULLUP)
Pth = I * I * Rt
