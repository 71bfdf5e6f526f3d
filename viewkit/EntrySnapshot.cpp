#include "viewkit/EntrySnapshot.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

namespace tvk {

namespace {

// The line edit of a list or a spin box is no entry of the view: its list or spin box is.
bool isOwnEntry(const QWidget* w)
{
    if (!qobject_cast<const QLineEdit*>(w))
        return true;
    const QWidget* parent = w->parentWidget();
    return !qobject_cast<const QComboBox*>(parent) && !qobject_cast<const QAbstractSpinBox*>(parent);
}

QVariant valueOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
        return b->isChecked();
    return {};
}

} // namespace

EntrySnapshot EntrySnapshot::of(QWidget* root)
{
    EntrySnapshot s;
    if (!root)
        return s;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!isOwnEntry(w))
            continue;
        const QVariant v = valueOf(w);
        if (v.isValid())
            s.m_entries.push_back({w, v});
    }
    return s;
}

EntrySnapshot EntrySnapshot::changedSince(const EntrySnapshot& before) const
{
    EntrySnapshot changed;
    for (const Entry& now : m_entries) {
        if (!now.control)
            continue;
        bool same = false;
        bool known = false;
        for (const Entry& was : before.m_entries) {
            if (was.control == now.control) {
                known = true;
                same = was.value == now.value;
                break;
            }
        }
        if (known && same)
            continue;
        // An option cleared by the tick of another of its group is told by that tick.
        if (qobject_cast<QRadioButton*>(now.control.data()) && !now.value.toBool())
            continue;
        changed.m_entries.push_back(now);
    }
    return changed;
}

void EntrySnapshot::showAgain() const
{
    for (const Entry& e : m_entries) {
        QWidget* w = e.control.data();
        if (!w)
            continue;
        if (auto* f = qobject_cast<QLineEdit*>(w)) {
            f->setText(e.value.toString());
            // Shown again as typed: the field counts as typed, not as a value the program set.
            f->setModified(true);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setCurrentIndex(e.value.toInt());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setChecked(e.value.toBool());
        }
    }
}

void showNotRead(QWidget* frame)
{
    if (!frame)
        return;
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        if (!isOwnEntry(w))
            continue;
        if (auto* f = qobject_cast<QLineEdit*>(w)) {
            f->clear();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setCurrentIndex(-1);
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            // An option of a group cannot be cleared while the group keeps one ticked.
            QButtonGroup* group = r->group();
            const bool groupExclusive = group && group->exclusive();
            const bool exclusive = r->autoExclusive();
            if (groupExclusive)
                group->setExclusive(false);
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(exclusive);
            if (groupExclusive)
                group->setExclusive(true);
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            b->setChecked(false);
        }
    }
    frame->setEnabled(false);
}

void showRead(QWidget* frame)
{
    if (frame)
        frame->setEnabled(true);
}

} // namespace tvk
