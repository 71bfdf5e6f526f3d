// Registration of the classes of TvkBoxViews: the box module channel views. None of them has a
// configuration in this system yet; each shows the device header with its channel and says so.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "viewkit/NoConfigurationView.h"

TVK_COMPONENT_ENTRY(reg)
{
    struct Entry {
        const char* className;
        QUuid clsid;
    };
    static const Entry entries[] = {
        {"clsRq1752", QUuid("{de61b4ad-11be-54de-8ad0-03d11d16beb5}")},
        {"clsRq27xx", QUuid("{0184e8a0-3903-50c3-9ad2-32fc9c0a4bd7}")},
        {"clsRq30xx", QUuid("{37ba723b-91c0-5714-9bdd-680c30aaef89}")},
        {"clsRq39xx", QUuid("{0604ce56-eb38-5a1b-89cc-176b0f36c31a}")},
        {"clsRq3852", QUuid("{b4fd2b6f-398d-5968-89a0-ef242c09b53f}")},
        {"clsRq3882", QUuid("{68149c78-56f0-526c-8189-0bea57c83ae2}")},
        {"clsRq4882", QUuid("{b57bb548-87e4-5446-a512-d5d0d764ecbe}")},
        {"clsRq4892", QUuid("{cc55831d-4651-50a2-b505-0b50553a4bc7}")},
        {"clsRq5559", QUuid("{7e50f3b0-7f42-53ba-aaea-fbd1d1ffaaf0}")},
        {"clsRq5859", QUuid("{67bf7900-d55e-53d7-bd04-b5d86245e110}")},
        {"clsRq5059", QUuid("{ce8ba162-feda-5e15-8c23-c37407379bcf}")},
        {"clsRq6552", QUuid("{6ef1134d-9e93-52d4-a3b9-bdc89f61b9b2}")},
        {"clsRq6582", QUuid("{40a997c5-ca8f-585b-a7ba-a92a8b072d1b}")},
        {"clsRq6502", QUuid("{dc5ed718-d57e-531d-9d8f-d62a04b32832}")},
        {"clsScaPT100", QUuid("{b58262d0-e408-551f-a446-f0da521cfece}")},
    };
    for (const Entry& e : entries)
        reg.registerClass<tvk::NoConfigurationView>(QStringLiteral("TvkBox.") + QString::fromLatin1(e.className), e.clsid);
}
