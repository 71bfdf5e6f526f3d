// Registration of the classes of the DALI master view libraries (both variants build from here;
// TVK_DALI_FIRMWARE_ADDRESSING is set for the variant whose terminal firmware runs the addressing).
#include "platform/com/ComponentRegistry.h"

TVK_COMPONENT_ENTRY(reg)
{
    (void)reg;
}
