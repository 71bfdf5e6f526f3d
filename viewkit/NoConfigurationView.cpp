/*
 * Builds a fixed form once and fills it again on each refresh. The constructor places a header
 * group with caption and value labels, an information label and a cancel button on a scrolled
 * window, and keeps pointers to the labels whose text changes later. RefreshData reads the Params
 * text, then writes position, type and channel into those labels and sets the information text in
 * the requested language.
 */
#include "viewkit/NoConfigurationView.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/forms/ControlNames.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/ViewStrings.h"
#include "interfaces/Language.h"

namespace tvk {

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* label = forms::makeControl<QLabel>(parent, QString::fromLatin1(name), left, top, width, 255);
    label->setText(text);
    return label;
}

} // namespace

NoConfigurationView::NoConfigurationView(QWidget* parent) : ViewBase(parent)
{
    // The scrolled window comes first, because its contents() is the parent of both groups and the
    // button.
    QWidget* c = createScrolledWindow()->contents();
    auto* header = forms::makeControl<QGroupBox>(c, QStringLiteral("Frame2"), 120, 60, 8655, 735);
    addLabel(header, "lblPos", QStringLiteral("Pos.:"), 120, 150, 855);
    m_valuePos = addLabel(header, "lblValuePos", QString(), 1020, 150, 615);
    addLabel(header, "lblType", QStringLiteral("Typ:"), 1710, 150, 780);
    m_valueType = addLabel(header, "lblValueType", QString(), 2550, 150, 5985);
    addLabel(header, "lblChannel", QStringLiteral("Kanal:"), 120, 420, 855);
    m_valueChannel = addLabel(header, "lblValueChannel", QString(), 1020, 420, 615);

    auto* frame = forms::makeControl<QGroupBox>(c, QStringLiteral("Frame1"), 120, 900, 8655, 2175);
    m_info = forms::makeControl<QLabel>(frame, QStringLiteral("lblInfo"), 240, 600, 8175, 975);
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setWordWrap(true);
    // Stands in the default language until the first RefreshData brings the language of the page.
    m_info->setText(noConfigurationText(Params::kDefaultLanguageId));

    auto* cancel = forms::makeControl<QPushButton>(c, QStringLiteral("cmdCancel"), 8955, 120, 1335, 375);
    cancel->setText(QStringLiteral("&Abbrechen"));
    connect(cancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });
    scrolledWindow()->ArrangeConstituentControls();
}

QString NoConfigurationView::noConfigurationText(int32_t languageId)
{
    if (lang::isGerman(languageId))
        return QStringLiteral("Diese Seite hat in diesem System keine Einstellungen.");
    return QStringLiteral("This page has no configuration in this system.");
}

QVariant NoConfigurationView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    const Params params = readParams(UserData);
    InitCommonCaptions(params.LanguageId, sharedViewStrings());
    m_info->setText(noConfigurationText(params.LanguageId));

    clsConvertXml convert;
    // Starts at -1, so that a position left unset shows as blank; 0 is a position and is shown.
    int32_t pos = -1;
    convert.GetDevicePos(objDeviceNode, pos);
    m_valuePos->setText(pos >= 0 ? QString::number(pos) : QString());
    QString type;
    convert.GetDeviceDesc(objDeviceNode, params.LanguageId, type);
    m_valueType->setText(type);
    bool isNumber = false;
    // UserData counts channels from 0 and the label from 1: "0" shows 1, "3" shows 4. An empty
    // text, other words or a negative number leave the label blank.
    const qint64 channel = params.UserData.trimmed().toLongLong(&isNumber);
    m_valueChannel->setText(isNumber && channel >= 0 ? QString::number(channel + 1) : QString());
    return {};
}

} // namespace tvk
