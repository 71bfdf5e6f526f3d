/*
 * Enters three Ethernet view classes into the registry it is handed, each under a class name text
 * and a fixed QUuid.
 */
#include "views/term/ethernet/EthernetViews.h"

#include <QUuid>

#include "views/term/ethernet/EthernetControllerView.h"
#include "views/term/ethernet/clsSpecificHV9550.h"
#include "views/term/ethernet/clsSpecificNW9x00.h"

namespace tvk::term::ethernet {

void registerEthernetViews(com::ComponentRegistry& reg)
{
    // Name text and id are what the registry gets to tell the classes apart, so each pair here
    // must differ from the others.
    reg.registerClass<clsSpecificNJ9550>(QStringLiteral("TvkTerm.clsSpecificNJ9550"),
                                         QUuid("{6f1d2b8e-5a43-4c1e-9b0d-3e7a91c2f405}"));
    reg.registerClass<clsSpecificHV9550>(QStringLiteral("TvkTerm.clsSpecificHV9550"),
                                         QUuid("{C4A66329-3A00-40E6-9864-48C406639D32}"));
    reg.registerClass<clsSpecificNW9x00>(QStringLiteral("TvkTerm.clsSpecificNW9x00"),
                                         QUuid("{a3c95e17-0d6b-4f28-8e41-b27c6d90f318}"));
}

} // namespace tvk::term::ethernet
