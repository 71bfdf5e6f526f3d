/*
 * Gives the LON tests one SNVT list, loaded on first use and then shared, and small projects built
 * in memory, which take types by list position, not by SNVT number.
 */
#pragma once
// The shipped SNVT list and small projects for the LON tests.
#include <QString>

#include "ext/lon/model/LonProject.h"
#include "ext/lon/model/SnvtList.h"

namespace tvk::test {

inline const lon::SnvtList& shippedSnvtList()
{
    static const lon::SnvtList list = [] {
        lon::SnvtList l;
        l.load(QStringLiteral(TVK_SNVT_LIST));
        return l;
    }();
    return list;
}

struct NvSpec {
    const char* name;
    uint32_t snvtIndex;
    bool output;
};

inline lon::LonProject makeProject(const char* name, std::initializer_list<NvSpec> nvs, uint8_t model = 0)
{
    lon::LonProject p;
    p.name = lon::TextToName(QString::fromLatin1(name));
    p.setModel(model);
    for (const NvSpec& s : nvs) {
        // The count is both the next free record and the new id, so ids run 0, 1, 2.
        lon::NvRecord& r = p.records[p.count];
        r.id = p.count;
        r.name = lon::TextToName(QString::fromLatin1(s.name));
        r.snvtIndex = s.snvtIndex;
        r.direction = s.output ? 1 : 0;
        ++p.count;
    }
    return p;
}

} // namespace tvk::test
