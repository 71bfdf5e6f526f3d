// The hardware pages' controls and the entries made in them: fields, boxes and lists, what a field
// takes or refuses, what is greyed as not read, and what the user typed or chose kept over a read anew.
#include "views/termhw/pagebase/HwPageBase.h"

#include <algorithm>
#include <vector>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/forms/TextFit.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/NumberText.h"
#include "viewkit/Params.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"
#include "views/termhw/pagebase/HwStrings.h"
#include "views/termhw/pagebase/RegisterCall.h"
#include "views/termhw/pagebase/StateLine.h"

namespace tvk::termhw {

using forms::findControl;

// --- Controls --------------------------------------------------------------------------------

const EditField* HwPageBase::field(int row) const
{
    const auto it = m_fields.find(row);
    return it == m_fields.end() ? nullptr : &it->second;
}

EditField* HwPageBase::fieldOf(int row)
{
    const auto it = m_fields.find(row);
    return it == m_fields.end() ? nullptr : &it->second;
}

void HwPageBase::setSpinLimits(int row, int min, int max)
{
    if (EditField* f = fieldOf(row))
        f->setLimits(min, max);
    if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
        const bool was = m_loading;
        m_loading = true;
        s->setRange(min, max);
        m_loading = was;
    }
}

void HwPageBase::setRowVisible(int row, bool visible)
{
    for (const char* name : {"lblRegister", "lblRegValue", "UpDownReg"}) {
        if (auto* w = findControl<QWidget>(this, QLatin1String(name), row))
            w->setVisible(visible);
    }
    if (const RowDef* r = m_map.row(row); r && !r->combo.isEmpty()) {
        if (auto* cb = combo(r->combo))
            cb->setVisible(visible);
    }
}

void HwPageBase::setRowSigned(int row, bool isSigned)
{
    for (RowDef& r : m_map.rows) {
        if (r.index == row)
            r.field.isSigned = isSigned;
    }
    if (EditField* f = fieldOf(row))
        f->setSigned(isSigned);
}

void HwPageBase::keepWriteProblemsAsState()
{
    m_readProblems << m_writeProblems;
    m_writeProblems.clear();
}

void HwPageBase::setRowCaption(int row, const QString& text)
{
    setCaptionOf(forms::controlName(QStringLiteral("lblRegister"), row), text);
}

QCheckBox* HwPageBase::box(int index, const QString& array) const
{
    return findControl<QCheckBox>(const_cast<HwPageBase*>(this), array, index);
}

QComboBox* HwPageBase::combo(const QString& name) const
{
    return findControl<QComboBox>(const_cast<HwPageBase*>(this), name);
}

QGroupBox* HwPageBase::frame(int index) const
{
    return findControl<QGroupBox>(const_cast<HwPageBase*>(this), QStringLiteral("Frame"), index);
}

QString HwPageBase::keptValueNote(const QString& field, const QString& typed, const QString& value) const
{
    if (typed.isEmpty())
        return pick(QStringLiteral("%1: kein Wert eingegeben; es bleibt %2"), QStringLiteral("%1: nothing typed; %2 stays"))
            .arg(field, value);
    return pick(QStringLiteral("%1: \"%2\" nicht übernommen, das Feld ist abgeschaltet; es bleibt %3"),
                QStringLiteral("%1: \"%2\" not taken, the field is switched off; %3 stays"))
        .arg(field, typed, value);
}

void HwPageBase::applyEnableRules()
{
    bool dropped = false;
    for (const EnableRule& rule : m_map.enables) {
        const QCheckBox* b = box(rule.box, rule.array);
        const bool on = b && b->isChecked();
        for (int row : rule.rows) {
            // A field switched off cannot be corrected: a refused entry in it ends, the field shows
            // its value again, and the state line says which text was not taken.
            auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
            if (!on && e && m_refused.has(e->objectName())) {
                if (const EditField* f = fieldOf(row)) {
                    m_refused.take(e->objectName());
                    m_keptValues.refuse(e->objectName(), keptValueNote(fieldCaption(row), e->text(), fieldText(row, *f)));
                    e->setText(fieldText(row, *f));
                    dropped = true;
                }
            }
            // A field not read stays greyed whatever its box says.
            for (const char* name : {"lblRegValue", "UpDownReg"}) {
                if (auto* w = findControl<QWidget>(this, QLatin1String(name), row))
                    w->setEnabled(on && rowRead(row));
            }
            if (rule.captions) {
                if (auto* w = findControl<QWidget>(this, QStringLiteral("lblRegister"), row))
                    w->setEnabled(on);
            }
            if (const RowDef* r = m_map.row(row); r && !r->combo.isEmpty()) {
                if (auto* cb = combo(r->combo))
                    cb->setEnabled(on && rowRead(row));
            }
        }
        for (const QString& name : rule.controls) {
            if (auto* w = findChild<QWidget*>(name))
                w->setEnabled(on);
        }
    }
    if (dropped)
        showDeviceState();
}

void HwPageBase::ShowRegValues()
{
    // A field holding a refused entry keeps it as typed; a field not read is blank.
    for (const auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (e && !m_refused.has(e->objectName()))
            e->setText(rowRead(row) ? fieldText(row, f) : QString());
    }
}

void HwPageBase::loadField(int row, int32_t value)
{
    EditField* f = fieldOf(row);
    if (!f)
        return;
    f->load(value);
    if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
        const bool was = m_loading;
        m_loading = true;
        s->setValue(f->spin());
        m_loading = was;
    }
}

void HwPageBase::onSpinChanged(int row, int value)
{
    if (m_loading)
        return;
    EditField* f = fieldOf(row);
    if (!f)
        return;
    m_entered.insert(row);
    if (f->setSpin(value)) {
        m_refused.take(forms::controlName(QStringLiteral("lblRegValue"), row));
        m_keptValues.take(forms::controlName(QStringLiteral("lblRegValue"), row));
    }
    ShowRegValues();
    showDeviceState();
}

void HwPageBase::commitEntry(int row)
{
    EditField* f = fieldOf(row);
    auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
    if (!f || !e || m_closing || !rowRead(row))
        return;
    const QString typed = e->text();
    // A field the user did not type in is no entry: emptied on entering and left as it was, it
    // shows its value again without a word.
    const bool edited = m_edited.count(row) > 0;
    m_edited.erase(row);
    if (m_map.emptyOnFocus && typed.trimmed().isEmpty() && !edited && !m_refused.has(e->objectName())) {
        e->setText(fieldText(row, *f));
        return;
    }
    // An emptied field is no entry: it shows its value again. A field that showed its value says
    // in the state line that this value stays (one that held a refused text drops it: the refusal
    // ends); the value it shows is taken as it stands.
    if (typed.trimmed().isEmpty() || typed == fieldText(row, *f)) {
        const bool wasRefused = m_refused.has(e->objectName());
        m_refused.take(e->objectName());
        e->setText(fieldText(row, *f));
        if (typed.trimmed().isEmpty() && !wasRefused)
            m_keptValues.refuse(e->objectName(), keptValueNote(fieldCaption(row), QString(), fieldText(row, *f)));
        else
            m_keptValues.take(e->objectName());
        showDeviceState();
        return;
    }
    m_keptValues.take(e->objectName());
    const EditField::Entry result = f->enter(typed, locale(), m_languageId);
    const QString why = f->reason(result, fieldCaption(row), typed, m_languageId, locale());
    if (why.isEmpty()) {
        m_refused.take(e->objectName());
        m_entered.insert(row);
        if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
            const bool was = m_loading;
            m_loading = true;
            s->setValue(f->spin());
            m_loading = was;
        }
    } else {
        // Refused: the field keeps what was typed, the state line says why at once, and every Apply
        // while it stands names it and writes nothing.
        m_refused.refuse(e->objectName(), why);
    }
    ShowRegValues();
    showDeviceState();
}

QString HwPageBase::fieldCaption(int row) const
{
    const RowDef* r = m_map.row(row);
    if (!r)
        return QStringLiteral("R%1").arg(row);
    QString caption = r->caption.german.isEmpty() ? QString()
                      : lang::isEnglish(m_languageId) ? english(r->caption)
                                                      : r->caption.german;
    const int captionIndex = r->captionIndex == -1 ? r->index : r->captionIndex;
    if (captionIndex != -2 && !caption.isEmpty())
        return caption;
    // No caption of its own: the caption of its line names it.
    if (caption.isEmpty()) {
        if (const auto it = m_lineCaption.find(row); it != m_lineCaption.end()) {
            if (const auto* l = qobject_cast<const QLabel*>(it->second))
                caption = l->text();
            else if (const auto* b = qobject_cast<const QAbstractButton*>(it->second))
                caption = b->text();
            caption = caption.remove(u'&').trimmed();
            if (caption.endsWith(u':'))
                caption.chop(1);
        }
    }
    return (caption.isEmpty() ? QString() : caption + u' ') + QStringLiteral("(R%1)").arg(r->field.reg);
}

void HwPageBase::commitPendingEntries()
{
    // A text still being typed counts as left, and a refused one is read again: corrected, it is
    // taken; still standing, it is refused again.
    for (auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (e && (e->text() != fieldText(row, f) || m_refused.has(e->objectName())))
            commitEntry(row);
    }
}

bool HwPageBase::eventFilter(QObject* watched, QEvent* event)
{
    // A field emptied on entering and left without a key typed is no entry: it shows its value
    // again as it loses the focus (the field reports no finished edit when its text did not change
    // since the last one).
    if (event->type() == QEvent::FocusOut && !m_closing && m_map.emptyOnFocus && m_fieldOfEdit.count(watched)) {
        auto* e = static_cast<QLineEdit*>(watched);
        const int row = m_fieldOfEdit[watched];
        const EditField* f = field(row);
        if (f && e->text().isEmpty() && !m_edited.count(row) && !m_refused.has(e->objectName()) && rowRead(row))
            e->setText(fieldText(row, *f));
    }
    if (event->type() == QEvent::FocusIn && !m_closing && m_fieldOfEdit.count(watched)) {
        auto* e = static_cast<QLineEdit*>(watched);
        m_edited.erase(m_fieldOfEdit[watched]);
        // A field holding a refused entry keeps it, to be corrected.
        if (m_map.emptyOnFocus && !m_refused.has(e->objectName()))
            e->clear();
        else
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return ViewBase::eventFilter(watched, event);
}

bool HwPageBase::rowRead(int row) const
{
    if (m_greyedRows.count(row))
        return false;
    const auto it = m_fields.find(row);
    if (it != m_fields.end()) {
        const int reg = it->second.spec().reg;
        if (reg >= family::kRegFeature && reg < int(m_wasRead.size()))
            return m_wasRead[size_t(reg)];
        return true;
    }
    if (const RowDef* r = m_map.row(row); r && r->field.reg >= family::kRegFeature && r->field.reg < int(m_wasRead.size()))
        return m_wasRead[size_t(r->field.reg)];
    return true;
}

void HwPageBase::greyNotRead(QWidget* w)
{
    if (!w)
        return;
    // Only what is enabled now is greyed here (and enabled again after a read); what the page
    // switched off for reasons of its own stays as it is.
    if (!w->testAttribute(Qt::WA_ForceDisabled))
        m_greyed.emplace_back(w);
    w->setEnabled(false);
}

void HwPageBase::greyRow(int row)
{
    m_greyedRows.insert(row);
    for (const char* name : {"lblRegValue", "UpDownReg"})
        greyNotRead(findControl<QWidget>(this, QLatin1String(name), row));
    if (auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row))
        e->setText(QString());
}

QStringList HwPageBase::keepEntries()
{
    // Fields: a text still standing (typed, refused) as it is, an entry taken or spun by its value.
    QStringList names;
    for (auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (!e || !e->isEnabled() || !rowRead(row))
            continue;
        const bool pending = m_refused.has(e->objectName()) || (!e->text().trimmed().isEmpty() && e->text() != fieldText(row, f));
        if (pending)
            m_keptEntries[row] = {e->text(), std::nullopt};
        else if (m_entered.count(row))
            m_keptEntries[row] = {QString(), f.spin()};
        else
            continue;
        names << fieldCaption(row);
    }
    // Boxes and lists the user changed from what was read.
    for (const BoxDef& b : m_map.boxes) {
        QCheckBox* c = box(b.index, b.array);
        if (c && c->isEnabled() && wasRead(b.reg) && c->isChecked() != boxChecked(b, m_read[size_t(b.reg)])) {
            m_keptChoices[c->objectName()] = c->isChecked() ? 1 : 0;
            names << c->text().remove(u'&');
        }
    }
    for (const RowDef& r : m_map.rows) {
        if (r.combo.isEmpty() || !wasRead(r.field.reg))
            continue;
        QComboBox* cb = combo(r.combo);
        if (cb && cb->isEnabled() && cb->currentIndex() != m_read[size_t(r.field.reg)]) {
            m_keptChoices[cb->objectName()] = cb->currentIndex();
            names << fieldCaption(r.index);
        }
    }
    return names;
}

void HwPageBase::restoreEntries()
{
    for (auto it = m_keptChoices.begin(); it != m_keptChoices.end();) {
        QWidget* w = findChild<QWidget*>(it->first);
        if (!w || !w->isEnabled()) {
            ++it;
            continue;
        }
        if (auto* c = qobject_cast<QCheckBox*>(w); c && c->isChecked() != (it->second != 0))
            c->click();
        if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->currentIndex() != it->second) {
            cb->setCurrentIndex(it->second);
            emit cb->activated(it->second);
        }
        it = m_keptChoices.erase(it);
    }
    for (auto it = m_keptEntries.begin(); it != m_keptEntries.end();) {
        const int row = it->first;
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (!e || !e->isEnabled() || !rowRead(row)) {
            ++it;   // still not read: kept for the next read
            continue;
        }
        if (it->second.spin) {
            if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row))
                s->setValue(*it->second.spin);
        } else {
            e->setText(it->second.text);
            m_edited.insert(row);
            commitEntry(row);
        }
        it = m_keptEntries.erase(it);
    }
}

void HwPageBase::focusRefused()
{
    const QStringList fields = m_refused.fields();
    if (fields.isEmpty())
        return;
    if (auto* w = findChild<QWidget*>(fields.first()))
        w->setFocus(Qt::OtherFocusReason);
}

} // namespace tvk::termhw
