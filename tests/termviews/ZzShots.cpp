/*
 * Opens the views of seven terminals in one simulated station, one after the other, and saves a
 * picture of each as a PNG under /tmp; nothing is asserted.
 */
#include "TermViewFixture.h"
namespace tvk::test {
class Shots : public TermViewTest {};
TEST_F(Shots, Grab)
{
    station(QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\" channels=\"2\"/><Terminal type=\"5851\" firmware=\"1A\"/>"
                           "<Terminal type=\"2701\" firmware=\"1A\"/><Terminal type=\"4552\" firmware=\"1A\" channels=\"2\"/>"
                           "<Terminal type=\"5551\" firmware=\"1A\"/><Terminal type=\"5881\" firmware=\"1A\"/><Terminal type=\"5801\" firmware=\"1A\"/>"));
    // Same order as the station's terminals, so i + 1 is the terminal's place there.
    const char* ids[] = {"2752", "5851", "2701", "4552", "5551", "5881", "5801"};
    for (int i = 0; i < 7; ++i) {
        QWidget* v = open({QStringLiteral("TvkTerm.clsQT") + ids[i], i + 1, 0, i % 2 ? 9 : 7});
        v->resize(v->sizeHint().isValid() ? 800 : 800, 520);
        v->grab().save(QStringLiteral("/tmp/tv_%1.png").arg(ids[i]));
    }
}
}
