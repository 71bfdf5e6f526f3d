#include "services/offline/editor/CountDialog.h"

#include <algorithm>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/forms/SpinButton.h"
#include "platform/forms/WindowPlacement.h"

namespace tvk::offline {

int countFromText(const QString& text, int lower, int upper)
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    const qlonglong value = ok ? number : 0;
    return static_cast<int>(std::clamp<qlonglong>(value, lower, upper));
}

CountDialog::CountDialog(int value, int upper, int lower, const QString& label, const QString& caption,
                         QWidget* owner)
    : QDialog(owner), m_value(value), m_upper(upper), m_lower(lower)
{
    setObjectName(QStringLiteral("dlgMultiple"));
    setWindowTitle(caption);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("lblTerminal"));
    auto* multiple = new QLabel(QStringLiteral("&Multiple:"), this);
    multiple->setObjectName(QStringLiteral("lblMultiple"));
    m_field = new QLineEdit(QString::number(value), this);
    m_field->setObjectName(QStringLiteral("txtMultiple"));
    multiple->setBuddy(m_field);
    m_spin = new forms::SpinButton(this);
    m_spin->setObjectName(QStringLiteral("spnMultiple"));
    m_spin->setRange(lower, upper);
    m_spin->setValue(value);
    m_spin->setBuddy(m_field);
    m_field->setText(QString::number(value));
    m_field->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &CountDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CountDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_label, 0, 0, 1, 3);
    grid->addWidget(multiple, 1, 0);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(0);
    fieldRow->addWidget(m_field);
    fieldRow->addWidget(m_spin);
    grid->addLayout(fieldRow, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    adjustSize();
    forms::placeOver(this, owner ? owner->window() : nullptr);
}

void CountDialog::correct()
{
    m_value = countFromText(m_field->text(), m_lower, m_upper);
    m_field->setText(QString::number(m_value));
}

void CountDialog::accept()
{
    correct();
    QDialog::accept();
}

bool CountDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::FocusOut)
        correct();
    return QDialog::eventFilter(watched, event);
}

} // namespace tvk::offline
