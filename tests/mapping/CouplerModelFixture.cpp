/*
 * Builds the small model that coupler tests work on: a document with an empty catalogue, a device
 * in it, and whatever terminals a test asks for. A test first describes a type, which enters it in
 * the document's catalogue, and then adds terminals of that type to a coupler. SetUp creates the
 * document before the device because the device is given a pointer to it.
 */
#include "CouplerModelFixture.h"

#include "services/mapping/catalogue/TermDesc.h"

namespace tvk::test {

using namespace tvk::mapping;

void CouplerModel::SetUp()
{
    m_doc = std::make_unique<IoConfigDoc>(std::make_unique<TermDescriptions>());
    m_doc->initDataTypes();
    m_device = std::make_unique<DevBoxDef>(m_doc.get());
}

void CouplerModel::describe(const TermSpec& spec)
{
    auto d = std::make_unique<TermDesc>();
    d->typeWord = spec.typeWord;
    d->group = spec.group;
    d->bitTerm = spec.bitTerm ? 1 : 0;
    d->channelCount = spec.channels;
    d->abbreviation = QStringLiteral("QT%1").arg(spec.typeWord);
    for (int bus = 0; bus < kFieldbusCount; ++bus) {
        d->busSupported[static_cast<size_t>(bus)] = 1;
        ChannelDesc& c = d->busChannels[static_cast<size_t>(bus)];
        c.sizeIn = spec.sizeIn;
        c.sizeOut = spec.sizeOut;
        // The wider direction decides the type for both variables: 1 bit gives 1, up to 8 bits 3,
        // up to 16 bits 5, and anything wider 7, so a 20-bit input gets 7.
        const int varType = [](int bits) { return bits == 1 ? 1 : bits <= 8 ? 3 : bits <= 16 ? 5 : 7; }(
            std::max(spec.sizeIn, spec.sizeOut));
        if (spec.sizeIn) {
            VarDesc v;
            v.names = QStringList{QStringLiteral("In"), QStringLiteral("Ein")};
            v.inOut = 0;
            v.size = spec.sizeIn;
            v.type = varType;
            c.variables.push_back(v);
        }
        if (spec.sizeOut) {
            VarDesc v;
            v.names = QStringList{QStringLiteral("Out"), QStringLiteral("Aus")};
            v.inOut = 1;
            v.size = spec.sizeOut;
            v.type = varType;
            c.variables.push_back(v);
        }
    }
    m_doc->catalogue().add(std::move(d));
}

TermDef* CouplerModel::add(CouplerDef& coupler, uint32_t typeWord, const QString& name)
{
    TermDef* t = nullptr;
    // Unnamed terminals are numbered from the children already present, so the first one in an
    // empty coupler is "Term 1".
    const QString n = name.isEmpty() ? QStringLiteral("Term %1").arg(coupler.childCount() + 1) : name;
    EXPECT_EQ(coupler.createChild(n, typeWord, QString(), &t), 0) << typeWord;
    return t;
}

} // namespace tvk::test
