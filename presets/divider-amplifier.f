' Pull-up divider followed by a non-inverting amplifier with an output offset
'
'   V_REF --[ R_PULLUP ]--+-- Vdiv -->|+ non-inverting  |
'                         |           |  amplifier      |--> Vout -> ADC input
'                        [Rt]         |  GAIN, V_OFFSET |    (reference V_REF)
'                         |
'                        GND
'
' GAIN = 1 + RF / RG of the amplifier's feedback resistors; V_OFFSET is added at its
' output (a reference pin or a summing stage).
'
' The divider is fed from the ADC reference: Vdiv = V_REF * Rt / (Rt + R_PULLUP),
' Vout = GAIN * Vdiv + V_OFFSET.
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / V_REF.
'
' param R_PULLUP = 47K ohm "Pull-up resistor from the divider's node to the reference" tolerance 1%
' param GAIN = 2 - "Gain of the non-inverting amplifier" tolerance 1%
' param V_OFFSET = 0.1 V "Offset added at the amplifier's output"
' param V_REF = 3.3 V "ADC reference voltage, also feeding the divider" tolerance 0.5%
FS = NADCMax + 1
Vdiv = V_REF * Rt / (Rt + R_PULLUP)
Vin = GAIN * Vdiv + V_OFFSET
Nadc = FS * Vin / V_REF
I = V_REF / (Rt + R_PULLUP)
Pth = I * I * Rt
