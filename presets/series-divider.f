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
' (ratiometric), so Vref cancels: code = FS * Vin / Vref.
'
' param R_PULLUP = 10K ohm "Pull-up resistor from the ADC input to the reference"
' param R_SERIES = 1K ohm "Resistor in series with the thermistor, on the ground side"
FS = NADCMax + 1
Rs = Rt + R_SERIES
Nadc = FS * Rs / (Rs + R_PULLUP)
