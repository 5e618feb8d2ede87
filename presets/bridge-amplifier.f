' Bridge with a differential amplifier: GAIN times the bridge voltage plus V_OFFSET
'
'   V_REF --+----------------+
'           |                |
'     [ R_BRIDGE ]     [ R_REF_HIGH ]
'           |                |
'           +-- IN+    IN- --+        Vout = V_OFFSET + GAIN * (V(IN+) - V(IN-))
'           |                |          -> ADC input (reference V_REF)
'          [Rt]        [ R_REF_LOW ]
'           |                |
'          GND              GND
'
' The bridge is fed from the ADC reference. V(IN+) = V_REF * Rt / (Rt + R_BRIDGE),
' V(IN-) = V_REF * R_REF_LOW / (R_REF_HIGH + R_REF_LOW).
' ADC convention: full scale FS = NADCMax + 1 (2^bits unsigned, 2^(bits-1) signed)
' and code = FS * Vin / V_REF.
'
' param R_BRIDGE = 10K ohm "Bridge resistor from the reference to the thermistor" tolerance 1%
' param R_REF_HIGH = 10K ohm "Upper resistor of the bridge's reference leg" tolerance 1%
' param R_REF_LOW = 10K ohm "Lower resistor of the bridge's reference leg" tolerance 1%
' param GAIN = 1.2 - "Differential gain of the amplifier" tolerance 1%
' param V_OFFSET = 1.75 V "Output voltage of the amplifier for a balanced bridge"
' param V_REF = 3.3 V "ADC reference voltage, also feeding the bridge" tolerance 0.5%
FS = NADCMax + 1
Vdiff = V_REF * (Rt / (Rt + R_BRIDGE) - R_REF_LOW / (R_REF_HIGH + R_REF_LOW))
Vin = V_OFFSET + GAIN * Vdiff
Nadc = FS * Vin / V_REF
I = V_REF / (Rt + R_BRIDGE)
Pth = I * I * Rt
