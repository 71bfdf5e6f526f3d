#pragma once
// Languages and captions of the views. A view's German texts are its design captions and German
// literals; for language 9 it sets English texts from its library's string table or English
// literals. A caption that cannot be set (control or id missing) keeps its design text.
#include <cstdint>
#include <span>
#include "interfaces/DevErr.h"
#include "interfaces/Language.h"
#include <QString>

class QWidget;

namespace tvk {

class StringTable;

namespace lang {
// The English text for language 9, else the German one.
inline QString pick(int32_t languageId, const QString& german, const QString& english)
{
    return isEnglish(languageId) ? english : german;
}
// The question after settings that take effect at a reboot of the coupler.
inline QString rebootQuestion(int32_t languageId)
{
    return pick(languageId, QStringLiteral("Reboot um Einstellungen zu übernehmen ?"), QStringLiteral("Reboot to take settings ?"));
}
// The title of that question's box.
inline QString rebootTitle(int32_t languageId)
{
    return pick(languageId, QStringLiteral("Koppler neu starten"), QStringLiteral("Reboot the coupler"));
}
// The title of a terminal page's boxes: its description, position and channel, "QT2772-0000 (Pos. 3,
// Kanal 2)" (English "Channel"); without a channel (-1) "QT2772-0000 (Pos. 3)", without a position
// (-1) the description alone.
inline QString terminalTitle(const QString& desc, int32_t position, int32_t channel, int32_t languageId)
{
    if (position == -1)
        return desc;
    if (channel < 0)
        return QStringLiteral("%1 (Pos. %2)").arg(desc).arg(position);
    return QStringLiteral("%1 (Pos. %2, %3 %4)")
        .arg(desc)
        .arg(position)
        .arg(pick(languageId, QStringLiteral("Kanal"), QStringLiteral("Channel")))
        .arg(qint64(channel) + 1);
}
// What a reboot request the coupler did not answer with success says: refused, or (no usable
// answer) perhaps taken, with the code.
inline QString rebootNotDone(int32_t languageId, int32_t code)
{
    const QString why = QStringLiteral("%1, %2").arg(comErrText(code)).arg(code);
    if (comErrAnswerLost(code))
        return pick(languageId, QStringLiteral("Der Neustart blieb ohne Antwort (%1); der Koppler startet vielleicht neu.").arg(why),
                    QStringLiteral("The reboot got no answer (%1); the coupler may be restarting.").arg(why));
    return pick(languageId, QStringLiteral("Der Neustart wurde nicht ausgeführt (%1).").arg(why),
                QStringLiteral("The reboot was not done (%1).").arg(why));
}
// The name of a description in that language: "Desc" + (1024 + languageId), e.g. "Desc1033".
inline QString descName(int32_t languageId) { return QStringLiteral("Desc%1").arg(1024 + languageId); }
} // namespace lang

// Sets the text of the control named objectName below root (or root itself): a button's or
// label's text, a frame's title, else the window title. False when there is no such control.
bool setCaption(QWidget* root, const QString& objectName, const QString& text);
// The caption of a button (check and option boxes too), a label or a frame; false, with nothing
// set, for a widget of another kind.
bool setCaptionText(QWidget* w, const QString& text);

// The caption of the control named objectName below root (a label's or button's text, a frame's
// title) without its access-key "&" ("&&" stands for a literal "&"); the name itself when there is
// no such control.
QString captionWithoutAccessKey(QWidget* root, const QString& objectName);

struct CaptionId {
    const char* control;
    int id;
};

// For language 9: each control's caption from the table, in the order given; a control or id that
// is missing is skipped. Other languages change nothing. Returns how many captions were set.
int applyEnglishCaptions(QWidget* root, int32_t languageId, const StringTable& table,
                         std::span<const CaptionId> captions);

// The captions every view shares: cmdApply 109, cmdCancel 104, chkAllChannels 2870, lblPos 110,
// lblChannel 112, lblType 111 (in this order).
std::span<const CaptionId> commonCaptions();

} // namespace tvk
