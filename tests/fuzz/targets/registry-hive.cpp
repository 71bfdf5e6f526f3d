// The registry's hive files: any bytes are read (what cannot be understood is kept verbatim), and
// every key and value read is written and read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/registry/HiveFile.h"

using namespace tvk::reg;

namespace {

bool sameValue(const Value& a, const Value& b)
{
    return a.name == b.name && a.type == b.type && a.text == b.text && a.dword == b.dword && a.bytes == b.bytes;
}

// Every key below the root with its values, compared between two hives.
bool sameContent(const HiveFile& a, const HiveFile& b)
{
    std::vector<QStringList> work{QStringList()};
    while (!work.empty()) {
        const QStringList path = work.back();
        work.pop_back();
        const QStringList keys = a.subKeys(path);
        if (keys != b.subKeys(path))
            return false;
        const QStringList names = a.valueNames(path);
        if (names != b.valueNames(path))
            return false;
        for (const QString& name : names) {
            const Value* va = a.findValue(path, name);
            const Value* vb = b.findValue(path, name);
            if (!va || !vb || !sameValue(*va, *vb))
                return false;
        }
        for (const QString& key : keys)
            work.push_back(path + QStringList{key});
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const HiveFile first = HiveFile::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray written = first.serialize(QStringLiteral("fuzz"));
    const HiveFile again = HiveFile::parse(written);
    if (!sameContent(first, again)) {
        std::fprintf(stderr, "hive content changed on a round trip:\n%s\n", written.constData());
        std::abort();
    }
    return 0;
}
