' expect error: Unexpected character '\xEF' at 2:1
﻿Nadc = 1
