' expect: 3628855
' Routines called before their definition, recursion, a SUB changing a script variable.
count = 0
Bump 5
Bump(50)
Nadc = Factorial(10) + count
FUNCTION Factorial(n AS Integer) AS Integer
    IF n <= 1 THEN RETURN 1
    Factorial = n * Factorial(n - 1)
END FUNCTION
SUB Bump(BYVAL by)
    local = by
    count = count + local
END SUB
