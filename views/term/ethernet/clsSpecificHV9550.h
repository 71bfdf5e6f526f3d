#pragma once
// The view of the Ethernet bus couplers and the Ethernet bus terminal controllers that keep their
// network settings in table 100 (specific IP address R0..R3, DHCP name R4..R14, link R16, gateway
// R17..R18): beside them it shows what the device reports (tables 0, 121 and 122, the MAC id and
// its address switches) and pictures the switches for a chosen mode and last address byte.
#include <array>
#include <memory>
#include <QMap>

#include "views/term/coupler/CouplerViewBase.h"
#include "views/term/ethernet/DipSwitches.h"

class QLineEdit;
class QRadioButton;
#include "views/term/ethernet/NameEntry.h"
#include "interfaces/Discard.h"

namespace tvk::term::ethernet {

class DipPicture;

class clsSpecificHV9550 : public coupler::CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV9550(QWidget* parent = nullptr);
    ~clsSpecificHV9550() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

protected:
    TVK_REGISTER_VIEW_STEPS;
    // The view shows what it read of each of its tables itself, the window's fields left blank.
    bool greysUnreadWindow() const override { return false; }
    // Apply writes R0..R38, whatever the count read (never more than were read): the registers
    // beyond are the coupler's own, and written back as read they would undo what it changed
    // meanwhile.
    int32_t writeCount() const override;
    // The settings shown lie in R0..R18.
    int32_t registersShown() const override;

private:
    using Table = std::array<int32_t, 256>;
    void buildCouplerFrame(QGroupBox* frame0);
    void buildModuleFrame(QGroupBox* frame0);
    void render();
    // Reads the table from register 0 into its image, as many registers as the description gives:
    // a table listed without a length keeps the count it had (0 at first), and a count of 0 is
    // read as a window of no registers.
    // False when the read failed; the state line then says so.
    TVK_NODISCARD bool readTable(int number, Table& image, int32_t& count);
    // Shows the Pexil net id and the address byte (the fourth number of the specific IP address)
    // from the table that holds them, or, when its read failed, empty fields.
    void showNetId(bool read);
    // The settings of table 100 that Apply writes back: the link bits, the specific address, mask,
    // gateway and the name; empty fields while the window was not read.
    void showSettings();
    void showAddress(int firstField, int32_t r0, int32_t r1);
    void clearInUse();
    // The addresses in use from table 121 when it was read and the coupler reports them (its first
    // register the identification word), else blank grey fields. registerOrder: the DNS server's
    // bytes in register order.
    void showInUse(bool read, bool registerOrder = false);
    // Sets (or, with an empty text, ends) what the state line tells of one source: a table by its
    // number, the others by a negative number.
    void report(int what, const QString& text);

    std::unique_ptr<CouplerDip> m_dip;
    std::unique_ptr<ModuleDip> m_module;
    std::array<DipPicture*, 21> m_pictures{};
    std::array<DipPicture*, 19> m_modulePictures{};
    std::array<QRadioButton*, 6> m_options{};
    QLineEdit* m_entry = nullptr;
    QLineEdit* m_moduleEntry = nullptr;
    QString m_model;
    QString m_suffix;
    Table m_tab0{};
    Table m_tab121{};
    Table m_tab122{};
    int32_t m_count0 = 0;
    int32_t m_count121 = 0;
    int32_t m_count122 = 0;
    NameEntry m_name{19};
    // The address byte shown in editIpAddr_15 came from a whole read of the net id's table; Apply
    // writes it back as the high byte of R1, so without it Apply writes nothing.
    bool m_addressByteRead = false;
    // The net id read names a station, so its address byte is the fourth number; otherwise that
    // number is R1's high byte as read.
    bool m_addressByteFromNetId = false;
    // The coupler's switches were not read (the MAC id or the address switches lost): the DIP
    // calculator shows no switch and takes no entry, and says why.
    QString m_switchesUnknown;
    QMap<int, QString> m_problems;   // what the display could not read, for the state line
    bool m_lastLost = false;         // the last table read lost its answer or was not sent
};

} // namespace tvk::term::ethernet
