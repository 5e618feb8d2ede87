/* A firmware-like program: reads the temperature of an ADC code through the generated table. */
#include <stdio.h>
#include <stdlib.h>

#include "NtcTable.h"

#ifndef QUENLOX_TEMPLATE_MARK
#define QUENLOX_TEMPLATE_MARK 0
#endif

int main(int argc, char** argv) {
    const int32_t code = argc > 1 ? (int32_t)strtol(argv[1], NULL, 10) : 512;
    printf("size=%d step=%g mark=%d temperature=%.3f\n", (int)NtcTable_SIZE,
           (double)NtcTable_TEMP_STEP, QUENLOX_TEMPLATE_MARK, (double)NtcTable_Temperature(code));
    return 0;
}
