' expect error: Type mismatch at 4:15
' a text where a number belongs, inside a function
FUNCTION Scale(v)
    Scale = v * "2"
END FUNCTION
Nadc = Scale(Rt)
