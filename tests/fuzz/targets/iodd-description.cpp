// IODD files: any bytes as a file of the IODD folder go through the catalogue scan, the full
// parse of every entry, the value codec on every variable the parse kept and the schema
// validation; never a crash, what comes out stays inside the folder, and no variable or item is
// longer than an ISDU carries.
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ext/iolink/iodd/DeviceCatalog.h"
#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/iodd/IoddParser.h"
#include "ext/iolink/master/ValueCodec.h"
#include "platform/forms/MsgBox.h"

using namespace tvk;
using namespace tvk::iolink;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

const char* kSchema =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:fuzz:iodd' xmlns='urn:fuzz:iodd'"
    " elementFormDefault='qualified'><xs:element name='IODevice'><xs:complexType><xs:sequence>"
    "<xs:any namespace='##targetNamespace' processContents='lax' minOccurs='0' maxOccurs='unbounded'/>"
    "</xs:sequence></xs:complexType></xs:element></xs:schema>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    static const QString folder = dir.path() + QStringLiteral("/IOLink/");
    static bool prepared = false;
    if (!prepared) {
        QDir().mkpath(folder);
        writeFile(folder + kSchema101, kSchema);
        writeFile(folder + kSchema11, kSchema);
        forms::MsgBox::setHook([](const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons) {
            return std::optional<forms::MsgBox::Result>(forms::MsgBox::Result::Ok);
        });
        prepared = true;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    writeFile(folder + QStringLiteral("device.xml"), bytes);
    // The same bytes serve as the standard definitions.
    writeFile(folder + kStandardDefinitions, bytes);

    DeviceCatalog catalog(folder);
    catalog.LoadCatalog();
    if (catalog.catalog.size() < 2)
        std::abort();
    for (const IOLINKDEVICEDESCRIPTION& entry : catalog.catalog) {
        if (entry.productName.isEmpty())
            std::abort();
        for (const QString& picture : {entry.vendorLogoPath, entry.deviceIconPath, entry.deviceSymbolPath})
            if (!picture.isEmpty() && !picture.startsWith(folder))
                std::abort();
        IOLINKDEVICEDESCRIPTION d = entry;
        ParseIoddDescription(nullptr, d, folder);
        if (d.productName != entry.productName || d.deviceId != entry.deviceId)
            std::abort();
        // What a read hands the codec: the transfer buffer of 250 bytes.
        const QByteArray reply(250, '\x5a');
        for (IOLINKVARIABLE& v : d.variables) {
            if (!fitsIsdu(v))
                std::abort();
            decodeVariable(v, reply);
            (void)encodeVariable(v);
            for (IOLINKDATAITEM& item : v.items) {
                if (!fitsIsdu(item))
                    std::abort();
                decodeItem(item, reply);
                if (encodeItem(item).size() > kIsduMaxOctets)
                    std::abort();
            }
        }
    }
    (void)ValidateIodd(folder + QStringLiteral("device.xml"), folder);
    return 0;
}
