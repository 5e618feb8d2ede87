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
' (ratiometric), so Vref cancels: code = FS * Vin / Vref.
'
' param R_PULLUP = 4.7K ohm "Pull-up resistor from the ADC input to the reference"
FS = NADCMax + 1
Nadc = FS * Rt / (Rt + R_PULLUP)
