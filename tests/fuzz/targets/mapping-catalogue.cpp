// Fuzz target of the terminal description catalogue reader: any bytes are read as a catalogue
// file; what loads is written back and read again, and must come back whole (a channel written
// once for several terminals may bring a parameter block to those that had none).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QString>

#include "services/mapping/catalogue/TermDescriptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvk::mapping::TermDescriptions catalogue;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!catalogue.loadXmlText(text, QStringLiteral("fuzz"))) {
        if (catalogue.lastError().isEmpty() || catalogue.size() != 0) {
            std::fprintf(stderr, "a refused catalogue must say why and load nothing\n");
            std::abort();
        }
        return 0;
    }
    tvk::mapping::TermDescriptions back;
    if (!back.loadXmlText(catalogue.toXmlText(), QStringLiteral("written")) || back.size() != catalogue.size()) {
        std::fprintf(stderr, "a written catalogue does not load again whole\n");
        std::abort();
    }
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const auto& a = *catalogue.terminals()[i];
        const auto& b = *back.terminals()[i];
        bool same = a.typeWord == b.typeWord && a.group == b.group && a.channelCount == b.channelCount
            && a.busSupported == b.busSupported;
        for (int bus = 0; bus < tvk::mapping::kFieldbusCount; ++bus)
            same = same && (!a.busSupported[bus] || a.busChannels[bus].isCompatible(b.busChannels[bus]));
        if (!same) {
            std::fprintf(stderr, "description %zu changed in a write and read\n", i);
            std::abort();
        }
    }
    return 0;
}
