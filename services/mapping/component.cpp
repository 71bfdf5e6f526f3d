// Registration of the classes of HvMapping.
#include "platform/com/ComponentRegistry.h"

TVK_COMPONENT_ENTRY(reg)
{
    (void)reg;
}
