' expect error: Expected THEN but found end of line at 2:10
IF Rt > 1
    Nadc = 1
END IF
