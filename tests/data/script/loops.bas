' expect: 96
' FOR with STEP, WHILE, both DO forms, EXIT and CONTINUE together.
total = 0
FOR i = 10 TO 1 STEP -3
    total += i          ' 10 + 7 + 4 + 1 = 22
NEXT i
n = 0
WHILE n < 5
    n = n + 1
    IF n = 2 THEN CONTINUE
    total = total + n   ' + 1 + 3 + 4 + 5 = 35
WEND
k = 0
DO
    k += 1
    IF k > 100 THEN EXIT DO
LOOP UNTIL k * k >= 30  ' k = 6
total = total + k       ' 41
DO WHILE True
    FOR j = 1 TO 10
        IF j = 4 THEN EXIT DO
        total += j      ' + 6 = 47
    NEXT
LOOP
m = 7
DO UNTIL m = 0: m -= 1: total = total + 7: LOOP   ' + 49 = 96
Nadc = total
