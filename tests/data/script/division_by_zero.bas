' expect error: Division by zero at 4:10
' straight-line
Top = Rt - 5000
Nadc = 1 / Top * NADCMax
