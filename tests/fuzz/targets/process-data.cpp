// The process data of a station document as the native views read it: any document is parsed or
// refused; every variable that parsed is placed, read, written and formatted without leaving the
// 256 registers, and the export of what parsed loads back as XML.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "native/report/MappingExport.h"
#include "native/report/MappingModel.h"
#include "native/support/pd/DynValue.h"
#include "platform/xml/Xml.h"

using namespace tvk::native;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    tvk::xml::Document doc;
    if (!doc.loadXML(text) || doc.documentElement().isNull())
        return 0;
    LOG_CReport log;
    MappingModel model;
    QString message;
    if (MappingModel::build(doc.documentElement(), model, message, log) != 0)
        return 0;
    const MappingReport report = MappingReport::of(model, 1);
    (void)report;
    for (const PD_CDevice& d : model.devices)
        for (const PD_CChannel& c : d.channels)
            for (const CVarType& v : c.variables) {
                const auto access = DYN_CAccess::Init(v.offset, v.type, model.endian, log);
                if (!access)
                    continue;
                if (access->offset.reg + access->registers > 256)
                    std::abort();
                RegisterImage image{};
                DYN_CValue::PutValue(image, 0xA5A5A5A5u, *access, v.type, log);
                const uint32_t cell = DYN_CValue::ReadValue(image, *access, v.type, log);
                for (int format : {1, 2, 3}) {
                    uint32_t back = 0;
                    if (DYN_CValue::ScanVal(back, v.type, format, DYN_CValue::GetValStr(cell, v.type, format, log), log) != 0
                        || back != cell) {
                        std::fprintf(stderr, "value does not read back\n");
                        std::abort();
                    }
                }
            }
    ExportOptions options;
    tvk::xml::Document exported;
    if (!exported.loadXML(QString::fromUtf8(MappingExport::document(model, options)))) {
        std::fprintf(stderr, "export does not load\n");
        std::abort();
    }
    return 0;
}
