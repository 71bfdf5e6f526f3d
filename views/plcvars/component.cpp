// Registration of the classes of TvkPlcVars.
#include "platform/com/ComponentRegistry.h"

TVK_COMPONENT_ENTRY(reg)
{
    (void)reg;
}
