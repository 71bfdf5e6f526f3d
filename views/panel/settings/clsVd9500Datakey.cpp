/*
 * Dumps the data key of a VD9500 into a list, read through the panel's mailbox. Opening only fills
 * the type line and three values from the dual-port image; the key itself is read by the button.
 * That click takes the net id from the panel, checks the typed offset, then fetches kBlocks blocks
 * one after another and adds four rows of 16 bytes for each. A block that fails ends the run, and
 * the rows already added stay. Nothing is written to the panel.
 */
#include "views/panel/settings/clsVd9500Datakey.h"

#include <cmath>
#include <QHeaderView>

#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::panel {

using forms::controlName;
using forms::makeControl;
using forms::twipsToPixels;

clsVd9500Datakey::clsVd9500Datakey(QWidget* parent) : PanelViewBase(parent)
{
    resize(twipsToPixels(12000), twipsToPixels(9000));
    QWidget* s = surface();
    auto* frame0 = makeControl<QGroupBox>(s, controlName(QStringLiteral("Frame"), 0), 240, 120, 10200, 1095);
    label(frame0, QStringLiteral("lblType"), QStringLiteral("Typ:"), 120, 240, 1700, 255);
    lblValueType = label(frame0, QStringLiteral("lblValueType"), QStringLiteral("ValueType"), 1920, 240, 7800, 255);
    label(frame0, QStringLiteral("lblRelease"), QStringLiteral("Software release:"), 120, 480, 1700, 255);
    lblValueRelease = label(frame0, QStringLiteral("lblValueRelease"), QStringLiteral("Release"), 1920, 480, 1500, 255);
    label(frame0, QStringLiteral("lblRevision"), QStringLiteral("Software revision:"), 120, 720, 1700, 255);
    lblValueRevision = label(frame0, QStringLiteral("lblValueRevision"), QStringLiteral("Revision"), 1920, 720, 1500, 255);

    auto* frame1 = makeControl<QGroupBox>(s, controlName(QStringLiteral("Frame"), 1), 240, 1320, 10200, 7400);
    chkBigKey = check(frame1, QStringLiteral("chkBigKey"), QStringLiteral("Datakey size > 2K"), 120, 240, 2800, 255);
    chkLOFO = check(frame1, QStringLiteral("chkLOFO"), QStringLiteral("Datakey inserted (LOFO)"), 3000, 240, 3000, 255);
    label(frame1, QStringLiteral("Label1"), QStringLiteral("Offset:"), 120, 660, 900, 255);
    editReadOffset = makeControl<QLineEdit>(frame1, QStringLiteral("editReadOffset"), 1080, 600, 1200, 315);
    editReadOffset->setText(QStringLiteral("0"));
    QPushButton* read = button(frame1, QStringLiteral("ReadKeyCommand"), QStringLiteral("Read key"), 2400, 580, 1400, 375);
    ProgressBar1 = makeControl<QProgressBar>(frame1, QStringLiteral("ProgressBar1"), 3960, 620, 6000, 255);
    ListView1 = makeControl<QTreeWidget>(frame1, QStringLiteral("ListView1"), 120, 1080, 9960, 6180);
    ListView1->setRootIsDecorated(false);
    QStringList headers{QStringLiteral("Offset")};
    // Column c + 1 holds byte c of a row: column 0 is the offset, 1 to 16 the bytes, 17 the text.
    for (int c = 0; c < 16; ++c)
        headers << QString::number(c);
    headers << QStringLiteral("ASCII");
    ListView1->setHeaderLabels(headers);
    ListView1->header()->resizeSection(0, twipsToPixels(1000));
    for (int c = 1; c <= 16; ++c) {
        ListView1->header()->resizeSection(c, twipsToPixels(400));
        ListView1->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    ListView1->header()->resizeSection(17, twipsToPixels(2000));

    QPushButton* cancel = button(s, QStringLiteral("cmdCancel"), QStringLiteral("&Abbrechen"), 10560, 240, 1215, 375);
    QPushButton* apply = button(s, QStringLiteral("cmdApply"), QString::fromUtf8("&Übernehmen"), 10560, 720, 1215, 375);
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(100);
    connect(cancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });
    connect(read, &QPushButton::clicked, this, &clsVd9500Datakey::ReadKeyCommand_Click);

    apply->setEnabled(false);
    ProgressBar1->setRange(0, kBlocks);
    ProgressBar1->setValue(0);
    // Fixed at checked and locked, so the flag sent with each mailbox read is 1.
    chkBigKey->setChecked(true);
    chkBigKey->setEnabled(false);
    chkLOFO->setEnabled(false);
}

std::span<const CaptionId> clsVd9500Datakey::englishCaptions() const
{
    static const CaptionId captions[] = {{"cmdApply", 105}, {"cmdCancel", 104}, {"lblType", 2000}};
    return captions;
}

QVariant clsVd9500Datakey::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    takeRefreshArguments(objDeviceNode, objDevCom, UserData);
    lblValueType->setText(typeCaption(objDeviceNode, 0, lang::English));   // the English description in either language
    forms::Hourglass hourglass;
    beginRequests();
    if (panelLink()) {
        // The form's texts are no values of the panel: what is not read stays blank.
        lblValueRelease->clear();
        lblValueRevision->clear();
        showNotRead(chkLOFO);
    }
    // DataToView takes all its values from the image, so it must not run unless the image was
    // read.
    if (ReadImage(kDpramSize))
        DataToView();
    hourglass.release();
    tellOutcome();
    return {};
}

void clsVd9500Datakey::DataToView()
{
    lblValueRelease->setText(hexText(image().at(780)));
    lblValueRevision->setText(hexText(image().at(783)));
    // Any nonzero byte counts as inserted.
    setCheck(chkLOFO, image().at(261) != 0);
}

// Appends the meaning in brackets when there is one for the code: 5 without a known meaning gives
// Mailbox interface error:5 and nothing more.
void clsVd9500Datakey::mailboxError(int32_t code)
{
    QString text = QStringLiteral("Mailbox interface error:") + QString::number(code);
    if (const QString meaning = mailboxErrorMeaning(code, languageId()); !meaning.isEmpty())
        text += QStringLiteral(" (") + meaning + u')';
    // The box names what it is about: the data key (its mailbox).
    forms::MsgBox::show(this, text, lang::pick(languageId(), QStringLiteral("Datenschlüssel"), QStringLiteral("Data key")));
}

void clsVd9500Datakey::ReadKeyCommand_Click()
{
    IPanelLink* link = panelLink();
    int32_t code = 0;
    beginRequests();
    const auto id = readNetId(QStringLiteral("PexilNetId"));
    if (link && !id && panelSilent()) {
        tellOutcome();   // the panel does not answer: said as such, not as a mailbox code
        return;
    }
    // What is left here is no link at all, or a panel that answered without a usable net id.
    if (!link || !id) {
        mailboxError(code);
        return;
    }
    QString netId = netIdText(*id);
    int32_t flag = chkBigKey->isChecked() ? 1 : 0;
    // The offset as typed: a whole number from which every block lies within the key's addresses;
    // any other text is refused naming the field, and nothing is read.
    const RegisterEntry entry = RegisterEntry::read(editReadOffset->text(), EntryFormat::Decimal,
                                                    EntryRange{0, 2147483647 - int64_t{kBlockSize} * (kBlocks - 1)});
    // The upper limit leaves room for the start of the last block: with 32 blocks of 64 bytes,
    // say, that start lies 1984 above the offset, so the largest offset would be 2147481663.
    if (!entry.ok()) {
        const QString field = QStringLiteral("Offset");
        // Text that is there but unusable has its own reason from RegisterEntry; an empty field
        // gets a sentence with the limits.
        const QString why = entry.empty() ? lang::pick(languageId(),
                                                       QStringLiteral("%1: kein Wert eingegeben; erwartet wird eine "
                                                                      "ganze Zahl zwischen %2 und %3"),
                                                       QStringLiteral("%1: no value entered; enter a whole number "
                                                                      "between %2 and %3"))
                                                .arg(field)
                                                .arg(entry.range().min)
                                                .arg(entry.range().max)
                                          : entry.reason(field, languageId());
        forms::MsgBox::show(this, why + lang::pick(languageId(), QStringLiteral(". Es wurde nichts gelesen."),
                                                   QStringLiteral(". Nothing was read.")));
        // Focus and selection let the next keystroke replace the refused text.
        editReadOffset->setFocus();
        editReadOffset->selectAll();
        return;
    }
    const double start = static_cast<double>(entry.value());
    // Cleared only after the net id and the offset were accepted, so a refused offset leaves the
    // earlier dump standing.
    ListView1->clear();
    forms::Hourglass hourglass;
    ProgressBar1->setValue(0);
    for (int k = 0; k < kBlocks; ++k) {
        // Computed as double, which holds every int32_t value exactly, so the test below sees the
        // true sum before the cast. The same sum in int32_t could overflow past the limit.
        const double wanted = std::nearbyint(start + kBlockSize * k);
        if (wanted < 0 || wanted > 2147483647.0) {
            // The hourglass is released by hand on the early exits because the message box opens
            // before the scope ends.
            hourglass.release();
            mailboxError(code);
            return;
        }
        int32_t offset = static_cast<int32_t>(wanted);
        // A new zeroed buffer for each block, so nothing of the block before can show. Its first
        // 64 bytes are used, four rows of 16.
        std::vector<uint8_t> buffer(85, 0);
        try {
            code = link->MbxRead(netId, 210, flag, offset, kBlockSize, buffer);
        } catch (const ComError&) {
            hourglass.release();
            mailboxError(code);
            return;
        }
        if (code > 0) {
            hourglass.release();
            mailboxError(code);
            return;
        }
        // The component fills the buffer from element 0: every byte of the block is shown.
        for (int r = 0; r < 4; ++r) {
            // The label is added up in 64 bits, since a block may start as high as 2147483647 and
            // its last row lies 48 beyond its start. A block at 64 gives rows for 64, 80, 96 and
            // 112.
            QStringList cells{dataKeyRowLabel(static_cast<int64_t>(offset) + 16 * r)};
            const std::span<const uint8_t> row(buffer.data() + 16 * r, 16);
            for (uint8_t b : row)
                cells << dataKeyCell(b);
            cells << dataKeyAscii(row);
            auto* item = new QTreeWidgetItem(cells);
            for (int c = 1; c <= 16; ++c)
                item->setTextAlignment(c, Qt::AlignCenter);
            // The tree takes ownership of the item.
            ListView1->addTopLevelItem(item);
        }
        // The bar counts the blocks read: a read that stops shows how far it came.
        ProgressBar1->setValue(k + 1);
        // Lets the list and the bar repaint between blocks. User input is held back, so no second
        // click can clear the list or start another read inside this loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace tvk::panel
