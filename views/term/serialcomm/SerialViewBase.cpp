/*
 * Builds the two-tab form from a SerialForm description and carries R32 to R35 between the
 * register cells and the controls. The first transfer in either direction calls ensureModel, which
 * picks the layout from the device name and creates the three option groups that both directions
 * rely on. On the way back each group changes its own field inside a cell, while the length is
 * written only after a click that concerns it. The factory-settings button goes past the cells: it
 * writes to the device directly and then reads the registers again.
 */
#include "views/term/serialcomm/SerialViewBase.h"

#include <algorithm>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term::serial {

using forms::findControl;

namespace {

// The top of the first row of options or boxes inside a frame, below the frame's caption (twips).
constexpr int kSerialFirstRow = 360;

// The terminal command of R7 that restores the factory settings.
constexpr int32_t kFactorySettingsCommand = 0x7000;

// Option numbers run four above the byte count, except 12, which stands for 22 bytes: option 7
// reads "3 Datenbytes", option 5 takes the singular.
QString lengthCaption(int option)
{
    const int bytes = option == 12 ? 22 : option - 4;
    return bytes == 1 ? QStringLiteral("1 Datenbyte im Prozeßabbild")
                      : QStringLiteral("%1 Datenbytes im Prozeßabbild").arg(bytes);
}

const char* const kDataFrames[] = {"7 Daten, gerade Parität", "7 Daten, ungerade Parität", "8 Daten, keine Parität",
                                   "8 Daten, gerade Parität", "8 Daten, ungerade Parität"};
// Indexed by the member number of optBaud, so the order is fixed: member 5 is 9600. A form may
// list members 0 to 9 only.
const int kBauds[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Judged by the form's list of lengths, because m_layout holds only its Basic placeholder until
// ensureModel has run.
bool isCoupled(const SerialForm& form)
{
    return form.lengthOptions == lengthOptions(LengthRule::Coupled);
}

} // namespace

// The layout set here is a placeholder without options. The real one comes from layoutFor, a pure
// virtual that the derived class supplies and that cannot be called during this constructor. The
// form is moved into m_form, so everything after that has to read the member and not the
// parameter.
SerialViewBase::SerialViewBase(SerialForm form, QWidget* parent)
    : TermViewBase(Generation::Second, parent), m_form(std::move(form)),
      m_layout{0x7, {}, 1, {}, LengthRule::Basic}
{
    buildSerialForm();
}

SerialViewBase::~SerialViewBase() = default;

// Each control is named by array and index, and by that name the option groups, the order rules
// and the language step find it later. Data frame, length and stop-bit options share one array and
// differ only by number: 0 to 4 for the data frame, 10 and 11 for the stop bits, the form's length
// members beside them.
void SerialViewBase::buildSerialForm()
{
    QGroupBox* frame0 = buildForm(8400, 4980);
    auto* tabs = forms::makeControl<QTabWidget>(frame0, QStringLiteral("SSTab1"), 120, 180, 8160, 4680);
    QWidget* pages[2];
    for (int t = 0; t < 2; ++t) {
        pages[t] = new QWidget;
        pages[t]->setObjectName(QStringLiteral("SSTab1Page%1").arg(t));
    }
    tabs->addTab(pages[0], QStringLiteral("Allgemeine Einstellungen"));
    tabs->addTab(pages[1], m_form.tab1German);

    auto frame = [this](QWidget* parent, const FrameName& name, const QString& caption, int left, int top, int width,
                        int height) {
        auto* f = forms::makeControl<QGroupBox>(parent, forms::controlName(name.array, name.index), left, top, width,
                                                height);
        f->setTitle(caption);
        return f;
    };

    // Tab 0: feature flags, process data length, action. The first row of a frame stands clear of
    // its caption.
    QGroupBox* features = frame(pages[0], m_form.featureFrame, QStringLiteral("Kommunikationsparameter"), 120, 120,
                                5040, kSerialFirstRow + 330 * static_cast<int>(m_form.features.size()) + 120);
    int row = 0;
    for (const Feature& f : m_form.features) {
        QCheckBox* box = addCheck(features, QStringLiteral("chkFeature"), f.index, QString::fromUtf8(f.german), 120,
                                  kSerialFirstRow + 330 * row++, 4800);
        // Box 6 changes what the length register holds, so on a form with the 22-byte option a
        // click on it counts as a length choice too.
        if (f.index == 6 && std::count(m_form.lengthOptions.begin(), m_form.lengthOptions.end(), 12) == 1)
            connect(box, &QCheckBox::clicked, this, [this] { m_lengthTouched = true; });
    }
    QGroupBox* lengths = frame(pages[0], m_form.lengthFrame, QStringLiteral("Bytelänge im Prozeßabbild"), 5280, 120,
                               2640, kSerialFirstRow + 330 * static_cast<int>(m_form.lengthOptions.size()) + 120);
    row = 0;
    for (int k : m_form.lengthOptions) {
        QRadioButton* option =
            addOption(lengths, m_form.optionArray, k, lengthCaption(k), 120, kSerialFirstRow + 330 * row++, 2400);
        // The signal clicked comes from the user and not from setChecked, so filling the form in
        // DataToView does not count as a choice.
        connect(option, &QRadioButton::clicked, this, [this] { m_lengthTouched = true; });
    }
    if (m_form.actionFrame) {
        QGroupBox* action = frame(pages[0], *m_form.actionFrame, QStringLiteral("Aktion"), 5280, 2640, 2640, 960);
        auto* button = forms::makeControl<QPushButton>(action, QStringLiteral("cmdFactorySettings"), 120, 300, 2400,
                                                       495);
        button->setText(QStringLiteral("Hersteller Einstellungen setzen"));
        connect(button, &QPushButton::clicked, this, [this] { cmdFactorySettings_Click(); });
    }

    // Tab 1: baud rate, data frame, stop bits, timeout.
    const int firstBaud = m_form.baudOptions.empty() ? 0 : m_form.baudOptions.front();
    QGroupBox* baud = frame(pages[1], m_form.baudFrame, QStringLiteral("Baudrate"), 120, 120, 1800,
                            kSerialFirstRow + 360 * static_cast<int>(m_form.baudOptions.size()) + 60);
    // The row follows the member number while the frame height counts the members, so the list has
    // to run without gaps. A form that starts at member 2 has 1200 baud in its first row.
    for (int k : m_form.baudOptions)
        addOption(baud, QStringLiteral("optBaud"), k, QStringLiteral("%1 Baud").arg(kBauds[k]), 120,
                  kSerialFirstRow + 360 * (k - firstBaud), 1560);
    QGroupBox* data = frame(pages[1], m_form.dataFrame, QStringLiteral("Datenrahmen"), 2040, 120, 3120,
                            kSerialFirstRow + 330 * 5 + 120);
    for (int k = 0; k < 5; ++k)
        addOption(data, m_form.optionArray, k, QString::fromUtf8(kDataFrames[k]), 120, kSerialFirstRow + 330 * k, 2880);
    QGroupBox* stop = frame(pages[1], m_form.stopFrame, QStringLiteral("Stop Bits"), 5280, 120, 1500,
                            kSerialFirstRow + 330 * 2 + 120);
    addOption(stop, m_form.optionArray, 10, QStringLiteral("1 Stop"), 120, kSerialFirstRow, 1260);
    addOption(stop, m_form.optionArray, 11, QStringLiteral("2 Stop"), 120, kSerialFirstRow + 330, 1260);
    if (m_form.timeoutFrame) {
        // The top lies 120 twips below the data frame: 120 + 2130 (its height) + 120 = 2370.
        QGroupBox* timeout = frame(pages[1], *m_form.timeoutFrame, QStringLiteral("Timeout"), 2040,
                                   120 + kSerialFirstRow + 330 * 5 + 120 + 120, 3120, 900);
        addField(timeout, QStringLiteral("txtTimeout"), 120, 330, 900);
        addLabel(timeout, QStringLiteral("lblTimeout"), QStringLiteral("ms"), 1080, 360, 420);
        addLabel(timeout, QStringLiteral("lblTimeoutGrenze"), QStringLiteral("(6 ms - 1536 ms)"), 1560, 360, 1440);
    }
}

void SerialViewBase::InitControls()
{
    // The extended interface follows the 22-byte option where the two are coupled.
    if (isCoupled(m_form)) {
        if (auto* box = findControl<QCheckBox>(this, QStringLiteral("chkFeature"), 6))
            box->setEnabled(false);
    }
    // Four registers from R32, or five when the form has a timeout frame.
    setRegisterWindow(32, registerCountOfForm());
}

// The form is built with German captions, so a language other than English needs no work here.
// Where the string table has no text for a frame, data frame or baud caption, the German one
// stays.
void SerialViewBase::InitLanguage(int32_t languageId)
{
    if (!lang::isEnglish(languageId))
        return;
    // Id 0 means that the caption has no table entry; the literal also serves when the lookup
    // finds nothing.
    auto english = [this](int id, const QString& literal) { return id ? stringOf(id).value_or(literal) : literal; };
    if (auto* tabs = findControl<QTabWidget>(this, QStringLiteral("SSTab1"))) {
        if (const auto t = stringOf(2978))
            tabs->setTabText(0, *t);
        tabs->setTabText(1, english(m_form.tab1EnglishId, m_form.tab1EnglishLiteral));
    }
    auto frameCaption = [this](const FrameName& f, int id) {
        if (const auto t = stringOf(id))
            setCaptionOf(forms::controlName(f.array, f.index), *t);
    };
    frameCaption(m_form.lengthFrame, 3442);
    frameCaption(m_form.featureFrame, 3443);
    frameCaption(m_form.baudFrame, 3444);
    frameCaption(m_form.dataFrame, 3445);
    frameCaption(m_form.stopFrame, 3446);
    if (m_form.actionFrame && !m_form.actionEnglish.isEmpty())
        setCaptionOf(forms::controlName(m_form.actionFrame->array, m_form.actionFrame->index), m_form.actionEnglish);
    if (m_form.actionFrame)
        setCaptionOf(QStringLiteral("cmdFactorySettings"), m_form.factoryEnglish);
    for (int k = 0; k < 5; ++k) {
        if (const auto t = stringOf(2980 + k))
            setCaptionOf(forms::controlName(m_form.optionArray, k), *t);
    }
    const QString mapped = stringOf(2985).value_or(QString());
    for (int k : m_form.lengthOptions)
        setCaptionOf(forms::controlName(m_form.optionArray, k),
                     QString::number(k == 12 ? 22 : k - 4) + u' ' + mapped);
    for (int k : m_form.baudOptions) {
        // Higher members keep the caption they were built with, such as "38400 Baud" for member 7.
        if (k <= 6) {
            if (const auto t = stringOf(2986 + k))
                setCaptionOf(forms::controlName(QStringLiteral("optBaud"), k), *t);
        }
    }
    for (const Feature& f : m_form.features)
        setCaptionOf(forms::controlName(QStringLiteral("chkFeature"), f.index),
                     english(f.englishId, QString::fromUtf8(f.englishLiteral)));
}

// Called at the start of both transfers, since the option groups are null before it. Until the
// view is refreshed the name comes from readDeviceName and m_modelApplied stays false, so a later
// call settles the layout again with the refreshed name.
void SerialViewBase::ensureModel()
{
    if (m_modelApplied)
        return;
    const QString name = isRefreshed() ? deviceName() : readDeviceName();
    m_layout = layoutFor(name);
    // The groups hold the codes of the previous layout and have to be replaced with it. On the
    // first pass the pointers are null, which delete accepts.
    delete m_baud;
    delete m_dataFrame;
    delete m_stopBits;
    m_baud = new OptionGroup(this, QStringLiteral("optBaud"), m_layout.baudOptions, baudField(m_layout));
    m_dataFrame = new OptionGroup(this, m_form.optionArray, {0, 1, 2, 3, 4}, dataFrameField());
    m_stopBits = new OptionGroup(this, m_form.optionArray, {10, 11}, stopBitsField());
    // Every rule that applies is carried out in list order, so a later rule can show again what an
    // earlier one hid. Names without a control on this form are skipped.
    for (const OrderRule& rule : orderRules()) {
        if (!rule.appliesTo(name))
            continue;
        for (const QString& n : rule.hide) {
            if (auto* w = findControl<QWidget>(this, n))
                w->hide();
        }
        for (const QString& n : rule.show) {
            if (auto* w = findControl<QWidget>(this, n))
                w->show();
        }
        for (const QString& n : rule.disable) {
            if (auto* w = findControl<QWidget>(this, n))
                w->setEnabled(false);
        }
        for (const QString& n : rule.moveUp) {
            // Rules give distances in twips, whereas Qt positions are in pixels and grow
            // downwards.
            if (auto* w = findControl<QWidget>(this, n))
                w->move(w->x(), w->y() - forms::twipsToPixels(rule.moveBy));
        }
    }
    // The factory settings need the device.
    if (auto* button = findControl<QPushButton>(this, QStringLiteral("cmdFactorySettings")))
        button->setEnabled(isOnline());
    m_modelApplied = isRefreshed();
}

void SerialViewBase::DataToView()
{
    ensureModel();
    m_showing = true;
    m_baud->show(cell(32));
    m_dataFrame->show(cell(33));
    m_stopBits->show(cell(33));
    bitsToBoxes(QStringLiteral("chkFeature"), m_layout.features, cell(34));
    // R34 is needed as well as R35, because under the extended rule its bit 7 shifts the length
    // codes by one: a low byte of 3 shows option 7 with the bit clear and option 6 with it set.
    const LengthShown shown = showLength(m_layout.length, cell(34), cell(35));
    if (auto* option = findControl<QRadioButton>(this, m_form.optionArray, shown.option))
        option->setChecked(true);
    // Under the basic rule box 6 is an ordinary feature that bitsToBoxes may just have set, so it
    // must not be overwritten here.
    if (m_layout.length != LengthRule::Basic) {
        if (auto* box = findControl<QCheckBox>(this, QStringLiteral("chkFeature"), 6))
            box->setChecked(shown.extended);
    }
    // Cleared after each showing, so that a choice made before a new read no longer decides what
    // is written.
    m_lengthTouched = false;
    moreDataToView();
    m_showing = false;
}

bool SerialViewBase::ViewToData()
{
    ensureModel();
    cell(32) = m_baud->apply(cell(32));
    // Both fields lie in R33, so the result of the first is the input of the second. Data frame
    // code 3 with two stop bits gives 0xB in the low four bits; two separate calls on the old
    // value would lose one of them.
    cell(33) = m_stopBits->apply(m_dataFrame->apply(cell(33)));
    cell(34) = boxesToBits(QStringLiteral("chkFeature"), m_layout.features, cell(34));
    // The length and the extended-interface bit go back as read until the user chooses.
    if (m_lengthTouched) {
        // The search runs over the lengths of the layout and not those of the form, so a checked
        // option the layout does not know is passed over and -1 remains.
        int option = -1;
        for (int k : lengthOptions(m_layout.length)) {
            const auto* o = findControl<QRadioButton>(this, m_form.optionArray, k);
            if (o && o->isChecked())
                option = k;
        }
        bool extended = isTicked(QStringLiteral("chkFeature"), 6);
        if (m_layout.length == LengthRule::Coupled) {
            // In the coupled case the option alone decides. The box is disabled for the user and
            // is set here to match what is written.
            extended = option == 12;
            if (auto* box = findControl<QCheckBox>(this, QStringLiteral("chkFeature"), 6))
                box->setChecked(extended);
        }
        // R34 already holds the new feature flags at this point, and only bit 7 may still change.
        // Calling this before boxesToBits would pass on the old flags.
        const LengthWritten w = writeLength(m_layout.length, option, extended, cell(34), cell(35));
        cell(34) = w.r34;
        cell(35) = w.r35;
    }
    return moreViewToData();
}

void SerialViewBase::cmdFactorySettings_Click()
{
    if (!isOnline() || position() == -1)
        return;
    // The command acts on the terminal through its first channel, whichever channel is shown.
    QString question = pick(QStringLiteral("Die Herstellereinstellungen der Klemme auf Position %1 setzen? Der Befehl "
                                           "geht an Kanal 1 der Klemme."),
                            QStringLiteral("Set the factory settings of the terminal at position %1? The command goes "
                                           "to channel 1 of the terminal."))
                           .arg(position());
    if (channel() != 0)
        question += u' '
            + pick(QStringLiteral("Diese Ansicht zeigt Kanal %1."), QStringLiteral("This view shows channel %1."))
                  .arg(channel() + 1);
    // The second button, No, is the default, so pressing Enter without reading does not reset the
    // terminal.
    if (forms::MsgBox::show(this, question, QString(), forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo,
                            forms::MsgBox::Default::Second)
        != forms::MsgBox::Result::Yes)
        return;
    {
        forms::Hourglass hourglass;
        const int32_t codeWord = writeCodeWord();
        const int32_t command = kFactorySettingsCommand;
        const int32_t zero = 0;
        QStringList problems;
        const struct {
            int reg;
            const int32_t* value;
        } steps[] = {{family::kRegCodeWord, &codeWord},
                     {family::kRegCommand, &command},
                     {family::kRegCommand, &zero},
                     {family::kRegCodeWord, &zero}};
        // The code word goes first and is taken back last, with the command and its reset to zero
        // in between. A failed step does not end the loop: the closing zeros are still attempted,
        // and the messages are collected for one report.
        for (const auto& s : steps) {
            QString problem;
            if (deviceWrite(0, s.reg, 1, s.value, problem) != 0)
                problems << problem;
        }
        // Released by hand so that the message appears after the hourglass has ended and not
        // within it.
        hourglass.release();
        if (!problems.isEmpty())
            tell(problems.join(u'\n'), true);
    }
    // Read again even after a failure, because some of the writes may have taken effect and the
    // cells would then no longer match the device.
    ReadRegisters();
    showImage();
}

} // namespace tvk::term::serial
