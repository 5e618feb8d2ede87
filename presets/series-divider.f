' Divider with a series resistor: thermistor and R_SERIES to ground, R_PULLUP to the reference
'
'   Vref --[ R_PULLUP ]--+-- ADC input
'                        |
'                       [Rt]
'                        |
'                   [ R_SERIES ]
'                        |
'                       GND
'
' The series resistor keeps the input off ground when the thermistor is hot:
' Vin = Vref * (Rt + R_SERIES) / (Rt + R_SERIES + R_PULLUP).
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / Vref. The divider is fed from the ADC's own reference
' (ratiometric), so Vref cancels: code = FS * Vin / Vref. V_REF only sets the
' power Pth the divider puts into the thermistor, which heats it.
'
' param R_PULLUP = 10K ohm "Pull-up resistor from the ADC input to the reference" tolerance 1%
' param R_SERIES = 1K ohm "Resistor in series with the thermistor, on the ground side" tolerance 1%
' param V_REF = 3.3 V "ADC reference voltage, feeding the divider"
FS = NADCMax + 1
Rs = Rt + R_SERIES
Nadc = FS * Rs / (Rs + R_PULLUP)
I = V_REF / (Rs + R_PULLUP)
Pth = I * I * Rt
