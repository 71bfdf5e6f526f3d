#include "views/term/coupler/CouplerViewBase.h"

#include <algorithm>
#include <stdexcept>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/HvService.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/NumberText.h"
#include "viewkit/ScrolledWindow.h"
#include "views/term/base/RegisterRules.h"
#include "views/term/coupler/CouplerStrings.h"

namespace tvk::term::coupler {

using forms::findControl;
using forms::makeControl;

namespace {

constexpr int kMargin = 120;
constexpr int kHeaderTop = 60;
constexpr int kHeaderHeight = 660;
constexpr int kFrameTop = 840;
constexpr int kButtonWidth = 1455;
constexpr int kButtonHeight = 375;

// The wait after a reboot request before the window is read again.
constexpr int kRebootWaitMs = 1000;

} // namespace

CouplerViewBase::CouplerViewBase(int presetCount, QWidget* parent)
    : ViewBase(parent), m_service(std::make_unique<devcom::HvService>()), m_preset(presetCount)
{
}

CouplerViewBase::~CouplerViewBase() = default;

// --- The form --------------------------------------------------------------------------------

QGroupBox* CouplerViewBase::buildForm(int frameWidth, int frameHeight)
{
    ScrolledWindow* sw = createScrolledWindow();
    QWidget* c = sw->contents();
    const int width = frameWidth + kMargin + kButtonWidth;

    auto* header = makeControl<QGroupBox>(c, QStringLiteral("Frame2"), kMargin, kHeaderTop, width, kHeaderHeight);
    addLabel(header, QStringLiteral("lblType"), -1, QStringLiteral("Type:"), 120, 180, 780);
    addLabel(header, QStringLiteral("lblValueType"), -1, QStringLiteral("ValueType"), 960, 180, width - 1080);
    m_lblDeviceState = addLabel(header, QStringLiteral("lblDeviceState"), -1, QString(), 120, 420, width - 240);
    m_lblDeviceState->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_lblDeviceState->hide();

    QGroupBox* frame0 = addFrame(c, QStringLiteral("Frame"), 0, QString(), kMargin, kFrameTop, frameWidth, frameHeight);

    const int buttonLeft = kMargin + frameWidth + kMargin;
    auto* apply = makeControl<QPushButton>(c, QStringLiteral("cmdApply"), buttonLeft, kFrameTop + 60, kButtonWidth,
                                           kButtonHeight);
    apply->setText(QStringLiteral("&Übernehmen"));
    auto* cancel = makeControl<QPushButton>(c, QStringLiteral("cmdCancel"), buttonLeft, kFrameTop + 555, kButtonWidth,
                                            kButtonHeight);
    cancel->setText(QStringLiteral("&Abbrechen"));
    connect(apply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    resize(forms::twipsSize(kMargin + width + kMargin, kFrameTop + frameHeight + kMargin));
    return frame0;
}

QGroupBox* CouplerViewBase::addFrame(QWidget* parent, const QString& name, int index, const QString& caption, int left,
                                     int top, int width, int height)
{
    auto* frame = makeControl<QGroupBox>(parent, forms::controlName(name, index), left, top, width, height);
    frame->setTitle(caption);
    return frame;
}

QLabel* CouplerViewBase::addLabel(QWidget* parent, const QString& name, int index, const QString& caption, int left,
                                  int top, int width, int height)
{
    auto* label = makeControl<QLabel>(parent, forms::controlName(name, index), left, top, width, height);
    label->setText(caption);
    return label;
}

QCheckBox* CouplerViewBase::addCheck(QWidget* parent, const QString& name, int index, const QString& caption,
                                     int left, int top, int width, int height)
{
    auto* box = makeControl<QCheckBox>(parent, forms::controlName(name, index), left, top, width, height);
    box->setText(caption);
    return box;
}

QRadioButton* CouplerViewBase::addOption(QWidget* parent, const QString& name, int index, const QString& caption,
                                         int left, int top, int width, int height)
{
    auto* option = makeControl<QRadioButton>(parent, forms::controlName(name, index), left, top, width, height);
    option->setText(caption);
    return option;
}

QComboBox* CouplerViewBase::addCombo(QWidget* parent, const QString& name, int index, const QStringList& items,
                                     int left, int top, int width, int height)
{
    auto* combo = makeControl<QComboBox>(parent, forms::controlName(name, index), left, top, width, height);
    combo->addItems(items);
    return combo;
}

QLineEdit* CouplerViewBase::addSpinField(QWidget* parent, const QString& field, const QString& spin, int left, int top,
                                         int width, int increment, int min, int max, const QString& text)
{
    auto* f = makeControl<QLineEdit>(parent, field, left, top, width, 285);
    f->setText(text);
    f->setAlignment(Qt::AlignRight);
    auto* s = makeControl<forms::SpinButton>(parent, spin, left + width, top, 255, 285);
    s->setRange(min, max);
    s->setIncrement(increment);
    // Binding the buddy writes the spin button's value into the field; the field's own start text
    // stays until the first value is shown.
    s->setBuddy(f);
    f->setText(text);
    return f;
}

void CouplerViewBase::UserControl_Initialize()
{
    ResizeScrolledWindow();
    setCaption(this, QStringLiteral("lblType"), QStringLiteral("Typ:"));
    m_count = m_preset;
    InitControls();
    if (scrolledWindow())
        scrolledWindow()->ArrangeConstituentControls();
}

// --- Helpers ---------------------------------------------------------------------------------

void CouplerViewBase::setEnglishCaptions(int32_t languageId, std::initializer_list<CaptionId> captions)
{
    applyEnglishCaptions(this, languageId, couplerStrings(),
                         std::span<const CaptionId>(captions.begin(), captions.size()));
}

QString CouplerViewBase::captionOf(const QString& name) const
{
    return captionWithoutAccessKey(const_cast<CouplerViewBase*>(this), name);
}

void CouplerViewBase::showNumber(const QString& field, int64_t value)
{
    showText(field, QString::number(value));
}

void CouplerViewBase::showText(const QString& field, const QString& text)
{
    if (auto* f = findControl<QLineEdit>(this, field))
        f->setText(text);
}

QString CouplerViewBase::fieldText(const QString& field) const
{
    const auto* f = findControl<QLineEdit>(const_cast<CouplerViewBase*>(this), field);
    return f ? f->text() : QString();
}

std::optional<int64_t> CouplerViewBase::takeNumber(const QString& field, const QString& captionControl, int64_t min,
                                                   int64_t max)
{
    const QString caption = captionOf(captionControl);
    const auto v = wholeNumber(fieldText(field));
    if (!v) {
        refuseEntry(field, caption, pick(QStringLiteral("ist keine Zahl"), QStringLiteral("is not a number")));
        return std::nullopt;
    }
    if (*v < min || *v > max) {
        refuseEntry(field, caption,
                    pick(QStringLiteral("liegt nicht zwischen %1 und %2"), QStringLiteral("is not between %1 and %2"))
                        .arg(min)
                        .arg(max));
        return std::nullopt;
    }
    return v;
}

void CouplerViewBase::refuseEntry(const QString& field, const QString& caption, const QString& rule)
{
    tell(pick(QStringLiteral("%1: \"%2\" %3. Es wurde nichts geschrieben."),
              QStringLiteral("%1: \"%2\" %3. Nothing was written."))
             .arg(caption, fieldText(field), rule),
         false);
    if (auto* f = findControl<QWidget>(this, field))
        f->setFocus();
}

void CouplerViewBase::setEnabledAll(std::initializer_list<const char*> controls, bool enabled)
{
    for (const char* name : controls) {
        if (auto* w = findControl<QWidget>(this, QString::fromLatin1(name)))
            w->setEnabled(enabled);
    }
}

void CouplerViewBase::setVisibleAll(std::initializer_list<const char*> controls, bool visible)
{
    for (const char* name : controls) {
        if (auto* w = findControl<QWidget>(this, QString::fromLatin1(name)))
            w->setVisible(visible);
    }
}

bool CouplerViewBase::isTicked(const QString& name) const
{
    const auto* b = findControl<QAbstractButton>(const_cast<CouplerViewBase*>(this), name);
    return b && b->isChecked();
}

void CouplerViewBase::setTicked(const QString& name, bool ticked)
{
    if (auto* b = findControl<QAbstractButton>(this, name))
        b->setChecked(ticked);
}

void CouplerViewBase::tell(const QString& text, bool deviceError)
{
    const QString title = deviceError ? QString() : pick(QStringLiteral("Falsche Eingabe"), QStringLiteral("Wrong input"));
    forms::MsgBox::show(this, text, title, deviceError ? forms::MsgBox::Icon::Critical : forms::MsgBox::Icon::None,
                        forms::MsgBox::Buttons::Ok);
}

// --- RefreshData -----------------------------------------------------------------------------

QVariant CouplerViewBase::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);

    xml::Document params;
    params.loadXML(UserData.toString());
    const xml::Node language = params.asNode().selectSingleNode(QStringLiteral("Params/LanguageId"));
    if (!language)
        throw std::runtime_error("the Params text has no Params/LanguageId");
    const auto languageId = parseWholeNumber(language.text());
    if (!languageId)
        throw std::runtime_error("Params/LanguageId \"" + language.text().toStdString() + "\" is no number");
    m_languageId = *languageId;
    InitCommonCaptions(m_languageId, couplerStrings());
    InitLanguage(m_languageId);

    auto nodeText = [](const NodeText& t) {
        if (!t.ok())
            throw std::runtime_error(t.error.toStdString());
        return t.text;
    };
    m_deviceName = nodeText(deviceNameOf(objDeviceNode));
    m_description = nodeText(descriptionOf(objDeviceNode, m_languageId));
    m_online = objDevCom != nullptr;

    if (!m_convert)
        m_convert = std::make_unique<clsConvertXml>();
    int32_t position = -1;
    m_convert->GetDevicePos(objDeviceNode, position);
    m_position = position;
    if (m_position == -1)
        return {};

    setCaption(this, QStringLiteral("lblValueType"), m_deviceName + QStringLiteral("     (") + m_description + u')');
    int32_t length = -1;
    m_convert->GetTableLength(objDeviceNode, family::kParameterTable, length);
    m_haveTable = length > 0;
    m_count = windowCount(m_count, std::max(length, 0));
    // The coupler's window is always read at position 0, whatever position the node names.
    m_position = 0;
    ReadRegisters();
    DataToView();
    return {};
}

// --- Device access ---------------------------------------------------------------------------

int32_t CouplerViewBase::deviceCall(const char* what, int32_t err, QString& problem)
{
    if (err != ComErrNo)
        problem = QString::fromLatin1(what) + QStringLiteral(" (") + comErrText(err) + u')';
    return err;
}

void CouplerViewBase::ReadRegisters()
{
    forms::Hourglass hourglass;
    if (!m_online)
        return;
    QString problem;
    if (!m_haveTable || m_count <= 0) {
        m_windowRead = false;
        problem = pick(QStringLiteral("Die Gerätebeschreibung hat keine Tabelle 100."),
                       QStringLiteral("The device description has no table 100."));
    } else {
        int32_t err = ComErrNo;
        QString why;
        try {
            err = devCom()->VbRegSyncReadReq(m_position, family::kParameterTable, 0, m_count, m_image.data());
            why = comErrText(err);
        } catch (const ComError& e) {
            err = e.number() != ComErrNo ? e.number() : -1;
            why = QString::fromStdString(e.what());
        }
        m_windowRead = err == ComErrNo;
        if (!m_windowRead)
            problem = pick(QStringLiteral("Tabelle 100, R0..R%1 nicht gelesen (%2)"),
                           QStringLiteral("Table 100, R0..R%1 not read (%2)"))
                          .arg(m_count - 1)
                          .arg(why);
    }
    showDeviceState(problem);
}

bool CouplerViewBase::WriteRegisters()
{
    forms::Hourglass hourglass;
    if (!m_online)
        return false;
    IHvDeviceObj* dev = devCom().get();
    QStringList problems;
    auto call = [&](const QString& what, auto&& op) {
        int32_t err = ComErrNo;
        try {
            err = op();
        } catch (const ComError& e) {
            err = e.number() != ComErrNo ? e.number() : -1;
        } catch (const std::exception&) {
            err = -1;
        }
        if (err != ComErrNo)
            problems << QStringLiteral("%1: %2").arg(what).arg(err);
        return err == ComErrNo;
    };
    bool written = false;
    if (call(pick(QStringLiteral("Schreibschutz aufheben"), QStringLiteral("Abolish write protection")),
             [&] { return m_service->WriteProtectionReq(dev, 0); })) {
        written = call(pick(QStringLiteral("Tabelle 100 schreiben"), QStringLiteral("Write table 100")), [&] {
            return dev->VbRegSyncWriteReq(m_position, family::kParameterTable, 0, writeCount(), m_image.data());
        });
    }
    // The protection is set again whatever happened before.
    call(pick(QStringLiteral("Schreibschutz setzen"), QStringLiteral("Set write protection")),
         [&] { return m_service->WriteProtectionReq(dev, -1); });
    hourglass.release();
    if (!problems.isEmpty())
        tell(pick(QStringLiteral("Die Einstellungen wurden nicht übernommen:\n"),
                  QStringLiteral("The settings were not taken:\n"))
                 + problems.join(u'\n'),
             true);
    return written && problems.isEmpty();
}

void CouplerViewBase::showDeviceState(const QString& problem)
{
    if (!m_lblDeviceState)
        return;
    m_lblDeviceState->setText(problem);
    m_lblDeviceState->setVisible(!problem.isEmpty());
}

void CouplerViewBase::waitAfterReboot()
{
    // The view takes no input while the coupler restarts; the window still paints.
    setEnabled(false);
    QEventLoop loop;
    QTimer::singleShot(kRebootWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    setEnabled(true);
}

// --- Buttons ---------------------------------------------------------------------------------

bool CouplerViewBase::beginApply()
{
    // Offline there is no coupler to write to, reboot or read.
    if (!m_online || m_position == -1)
        return false;
    if (!m_windowRead) {
        tell(pick(QStringLiteral("Die Parameter des Kopplers konnten nicht gelesen werden. Es wurde nichts "
                                 "geschrieben; die Parameter werden neu gelesen."),
                  QStringLiteral("The coupler's parameters could not be read. Nothing was written; the parameters "
                                 "are read again.")),
             true);
        ReadRegisters();
        if (m_windowRead)
            DataToView();
        return false;
    }
    const CouplerImage before = m_image;
    if (!ViewToData()) {
        m_image = before;
        return false;
    }
    return true;
}

void CouplerViewBase::cmdApply_Click()
{
    if (!beginApply())
        return;
    if (WriteRegisters()) {
        const auto answer = forms::MsgBox::show(this, QStringLiteral("Reboot to take settings ?"), QString(),
                                                forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo);
        if (answer == forms::MsgBox::Result::Yes) {
            try {
                m_service->ResetSoftwareReq(devCom().get());
            } catch (const std::exception& e) {
                tell(QString::fromStdString(e.what()), true);
            }
            waitAfterReboot();
        }
    }
    ReadRegisters();
    DataToView();
}

void CouplerViewBase::cmdCancel_Click()
{
    raiseReqUnload();
}

} // namespace tvk::term::coupler
