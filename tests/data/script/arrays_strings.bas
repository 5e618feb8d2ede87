' expect: 42.5
DIM squares(9) AS Integer, grid(2, 3)
FOR i = 0 TO 9: squares(i) = i * i: NEXT
grid(2, 3) = squares(9) - squares(8)        ' 17
text = "Nadc" & " = " & UpperCase("x")
IF (Length(text) = 8) AND (Copy(text, 1, 4) = "Nadc") THEN grid(0, 0) = 25.5 ELSE grid(0, 0) = 0
Nadc = grid(2, 3) + grid(0, 0)
