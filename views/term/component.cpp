// Registration of the classes of TvkTermViews: each view under "TvkTerm." + its class name.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/term/analog/Registration.h"
#include "views/term/intelligent/clsQT2701.h"
#include "views/term/intelligent/clsQT2752.h"
#include "views/term/intelligent/clsQT4552.h"
#include "views/term/intelligent/clsQT5551.h"
#include "views/term/intelligent/clsQT5801.h"
#include "views/term/controllertables/Registration.h"
#include "views/term/coupler/CouplerViews.h"
#include "views/term/ethernet/EthernetViews.h"
#include "views/term/intelligent/clsQT5851.h"
#include "views/term/intelligent/clsQT5881.h"
#include "views/term/serialcomm/Registration.h"

// Hands the view classes to the registry passed in as reg, each as a C++ type, a text name and a
// fixed QUuid. The intelligent and coupler views are registered directly, while the analog,
// Ethernet, serial and controller-table views come in through helper functions that receive the
// same registry. A class therefore belongs either in this body or in one of those helpers. Names
// and ids are literals, not derived from the type, so renaming a C++ class changes neither.
TVK_COMPONENT_ENTRY(reg)
{
    using namespace tvk::term;
    // The id is parsed from its text at run time: a malformed literal still compiles and yields a
    // null QUuid, so a new line needs its id copied with care.
    reg.registerClass<clsQT2752>(QStringLiteral("TvkTerm.clsQT2752"), QUuid("{823983bc-28c2-497a-9b80-1a6705705d6c}"));
    reg.registerClass<clsQT5851>(QStringLiteral("TvkTerm.clsQT5851"), QUuid("{5703fdf3-26f3-4517-a739-2d6b26f5f6a5}"));
    reg.registerClass<clsQT2701>(QStringLiteral("TvkTerm.clsQT2701"), QUuid("{4d38cdf7-7e05-4290-9fb6-41f291dcc55e}"));
    reg.registerClass<clsQT4552>(QStringLiteral("TvkTerm.clsQT4552"), QUuid("{4b601f15-6c08-4e77-8842-79b078038cf7}"));
    reg.registerClass<clsQT5551>(QStringLiteral("TvkTerm.clsQT5551"), QUuid("{a89493d5-b601-4cae-9594-e759d7a09cb5}"));
    reg.registerClass<clsQT5881>(QStringLiteral("TvkTerm.clsQT5881"), QUuid("{d30459af-bf43-4c45-892a-32357578cc28}"));
    reg.registerClass<clsQT5801>(QStringLiteral("TvkTerm.clsQT5801"), QUuid("{c1217f34-aabf-4304-a16d-29f1dc45ba40}"));
    registerAnalogViews(reg);
    // The inner namespace is not part of the registered name: coupler::clsSpecificHV8550 becomes
    // TvkTerm.clsSpecificHV8550. Classes of different inner namespaces thus share one flat set of
    // names, and two with the same class name would end up with the same text.
    reg.registerClass<coupler::clsSpecificHV8550>(QStringLiteral("TvkTerm.clsSpecificHV8550"), QUuid("{0e900f32-53c2-4635-b18c-4e2edd30e9b1}"));
    reg.registerClass<coupler::Functions>(QStringLiteral("TvkTerm.Functions"), QUuid("{e1dc33a1-cd9f-4513-8658-c2cbb32789e9}"));
    reg.registerClass<coupler::clsUnderConstruction>(QStringLiteral("TvkTerm.clsUnderConstruction"), QUuid("{27eae63c-146f-440e-a47f-460b64eb71a3}"));
    reg.registerClass<coupler::clsSpecificHV3580>(QStringLiteral("TvkTerm.clsSpecificHV3580"), QUuid("{23b4437a-062f-4869-b56b-1b65589f17ea}"));
    reg.registerClass<coupler::clsSpecificHV3550>(QStringLiteral("TvkTerm.clsSpecificHV3550"), QUuid("{22177830-042d-40a7-9058-54b490f0baef}"));
    reg.registerClass<coupler::clsSpecificHV4550>(QStringLiteral("TvkTerm.clsSpecificHV4550"), QUuid("{fa3af9b1-081b-4898-8ad8-209b431b3470}"));
    reg.registerClass<coupler::clsSpecificHV5550>(QStringLiteral("TvkTerm.clsSpecificHV5550"), QUuid("{f9b1f58d-4aa6-4ff8-8041-ac333b6e2848}"));
    reg.registerClass<coupler::clsSpecificHV5880>(QStringLiteral("TvkTerm.clsSpecificHV5880"), QUuid("{0dab13f4-f6f8-44a6-827f-429123c69fe2}"));
    reg.registerClass<coupler::clsSpecificHV5850>(QStringLiteral("TvkTerm.clsSpecificHV5850"), QUuid("{4b3a82f2-4719-445c-ab7c-15f7d496af4e}"));
    reg.registerClass<coupler::clsSpecificHV2550>(QStringLiteral("TvkTerm.clsSpecificHV2550"), QUuid("{f01a6745-7abe-4077-ab03-4bffd9157bf2}"));
    reg.registerClass<coupler::clsSpecificHV5050>(QStringLiteral("TvkTerm.clsSpecificHV5050"), QUuid("{0e20f6c9-79a6-450f-97c1-1ce7c7269580}"));
    reg.registerClass<coupler::clsSpecificRG505>(QStringLiteral("TvkTerm.clsSpecificRG505"), QUuid("{d4a914fb-1a5b-4a8a-a631-33c03e557130}"));
    reg.registerClass<coupler::clsSpecificHV7950>(QStringLiteral("TvkTerm.clsSpecificHV7950"), QUuid("{fcecef30-5c91-49fd-8676-6bcae92a17b9}"));
    reg.registerClass<coupler::clsSpecificHV7970>(QStringLiteral("TvkTerm.clsSpecificHV7970"), QUuid("{1855db68-dbee-42b8-9686-e5843f86e2e8}"));
    ethernet::registerEthernetViews(reg);
    registerSerialViews(reg);
    // A further controller-table editor is added inside this helper, and nothing changes here.
    tables::registerControllerTableViews(reg);
}
