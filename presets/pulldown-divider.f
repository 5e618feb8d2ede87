' Pull-down divider: thermistor to the ADC reference, R_PULLDOWN to ground (ratiometric)
'
'   Vref --[Rt]--+-- ADC input
'                |
'           [ R_PULLDOWN ]
'                |
'               GND
'
' Vin = Vref * R_PULLDOWN / (Rt + R_PULLDOWN): the code rises with temperature for an NTC.
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / Vref. The divider is fed from the ADC's own reference
' (ratiometric), so Vref cancels: code = FS * Vin / Vref. V_REF only sets the
' power Pth the divider puts into the thermistor, which heats it.
'
' param R_PULLDOWN = 10K ohm "Resistor from the ADC input to ground" tolerance 1%
' param V_REF = 3.3 V "ADC reference voltage, feeding the divider"
FS = NADCMax + 1
Nadc = FS * R_PULLDOWN / (Rt + R_PULLDOWN)
I = V_REF / (Rt + R_PULLDOWN)
Pth = I * I * Rt
