// A second copy of the program, as far as the file of couplers left in their boot loader goes: it
// records couplers of its own in the data folder it is given, one after the other, while the test
// program records others in the same file.
//   tvk-test-left-couplers-writer <data folder> <multipoint address> <count>
// Records "serial COM<n> multipoint <address>" as stopped after n of count sectors, n = 1..count.
// Exits 0 when every change was written, 1 otherwise (what failed on the standard error).
#include <cstdio>

#include <QByteArray>
#include <QString>

#include "services/firmware/loader/LeftCouplers.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <data folder> <multipoint address> <count>\n", argv[0]);
        return 2;
    }
    qputenv("TARVIK_DATA_DIR", QByteArray(argv[1]));
    const int address = QByteArray(argv[2]).toInt();
    const int count = QByteArray(argv[3]).toInt();
    for (int n = 1; n <= count; ++n) {
        QString why;
        const QString key = QStringLiteral("serial COM%1 multipoint %2").arg(n).arg(address);
        const tvk::firmware::LeftState state{tvk::firmware::LeftState::Kind::Stopped, static_cast<uint32_t>(n),
                                             static_cast<uint32_t>(count)};
        if (!tvk::firmware::leftCouplers::set(key, state, nullptr, &why)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(key), qPrintable(why));
            return 1;
        }
    }
    return 0;
}
