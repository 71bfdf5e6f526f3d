// Registration of the classes of TvkPanelViews.
#include "platform/com/ComponentRegistry.h"

TVK_COMPONENT_ENTRY(reg)
{
    (void)reg;
}
