' expect: 1234
REM every kind of CASE test
FUNCTION Classify(x)
    SELECT CASE x
        CASE 1, 2
            Classify = 1
        CASE 3 TO 5
            Classify = 2
        CASE IS > 100
            Classify = 3
        CASE ELSE
            Classify = 4
    END SELECT
END FUNCTION
Nadc = Classify(2) * 1000 + Classify(4) * 100 + Classify(101) * 10 + Classify(50)
