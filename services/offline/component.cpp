// Registration of the classes of HvOffline.
#include "platform/com/ComponentRegistry.h"

TVK_COMPONENT_ENTRY(reg)
{
    (void)reg;
}
