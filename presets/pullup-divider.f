' Pull-up divider: thermistor to ground, R_PULLUP to the ADC reference (ratiometric)
'
'   Vref --[ R_PULLUP ]--+-- ADC input
'                        |
'                       [Rt]
'                        |
'                       GND
'
' Vin = Vref * Rt / (Rt + R_PULLUP). With R_PULLUP = 4.7K on a 10-bit ADC this is the
' classic 3D-printer hot-end input.
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / Vref. The divider is fed from the ADC's own reference
' (ratiometric), so Vref cancels: code = FS * Vin / Vref. V_REF only sets the
' power Pth the divider puts into the thermistor, which heats it.
'
' param R_PULLUP = 4.7K ohm "Pull-up resistor from the ADC input to the reference" tolerance 1%
' param V_REF = 3.3 V "ADC reference voltage, feeding the divider"
FS = NADCMax + 1
Nadc = FS * Rt / (Rt + R_PULLUP)
I = V_REF / (Rt + R_PULLUP)
Pth = I * I * Rt
