' Linearised divider: thermistor with R_PARALLEL across it to ground, R_PULLUP to the reference
'
'   Vref --[ R_PULLUP ]--+------------+-- ADC input
'                        |            |
'                       [Rt]   [ R_PARALLEL ]
'                        |            |
'                       GND          GND
'
' The parallel resistor flattens the curve: Rp = Rt * R_PARALLEL / (Rt + R_PARALLEL),
' Vin = Vref * Rp / (Rp + R_PULLUP).
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / Vref. The divider is fed from the ADC's own reference
' (ratiometric), so Vref cancels: code = FS * Vin / Vref. V_REF only sets the
' power Pth the divider puts into the thermistor, which heats it.
'
' param R_PULLUP = 10K ohm "Pull-up resistor from the ADC input to the reference" tolerance 1%
' param R_PARALLEL = 10K ohm "Resistor parallel to the thermistor" tolerance 1%
' param V_REF = 3.3 V "ADC reference voltage, feeding the divider"
FS = NADCMax + 1
Rp = Rt * R_PARALLEL / (Rt + R_PARALLEL)
Nadc = FS * Rp / (Rp + R_PULLUP)
Vt = V_REF * Rp / (Rp + R_PULLUP)
Pth = Vt * Vt / Rt
