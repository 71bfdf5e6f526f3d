// Registration of the classes of HvChanSrv.
#include "platform/com/ComponentRegistry.h"

TVK_COMPONENT_ENTRY(reg)
{
    (void)reg;
}
