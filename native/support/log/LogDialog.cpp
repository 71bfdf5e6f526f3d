/*
 * Shows a copy of a log's text, taken when the dialog is built, and reduces every way of closing
 * it to kOk or kCancel. LOG_CReport::ShowDialog leads to run, which either enters a modal loop or,
 * when a hook is set, hands the shown dialog to that hook.
 */
#include "native/support/log/LogDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "native/support/log/ModuleLog.h"
#include "platform/forms/DialogUnits.h"
#include "platform/forms/WindowPlacement.h"

namespace tvk::native {

namespace {

LogDialog::Hook& hook()
{
    static LogDialog::Hook h;
    return h;
}

} // namespace

LogDialog::LogDialog(const LOG_CReport& log, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgLog"));
    setWindowTitle(QStringLiteral("Log"));
    setFixedSize(forms::dluRect(0, 0, 300, 200).size());

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtLog"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The buffer holds CR LF line ends.
    QString text = QString::fromUtf8(log.text());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(text);
    forms::placeDlu(m_text, 7, 7, 286, 165);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    forms::placeDlu(m_ok, 7, 179, 50, 14);
    // done() emits finished, from which run takes its result.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(kOk); });

    m_report = new QPushButton(QStringLiteral("Report"), this);
    m_report->setObjectName(QStringLiteral("cmdReport"));
    forms::placeDlu(m_report, 243, 179, 50, 14);
    m_report->hide();
}

int LogDialog::run(const LOG_CReport& log, QWidget* owner)
{
    LogDialog dialog(log, owner);
    forms::placeOver(&dialog, owner);
    // Escape and the close box reject: the same end as the cancel command.
    int result = kCancel;
    // Rejecting reports 0, which is mapped to kCancel (2). The initial value also stands when a
    // hook returns without having closed the dialog.
    connect(&dialog, &QDialog::finished, &dialog, [&result](int r) { result = r == kOk ? kOk : kCancel; });
    // No event loop is entered here: the hook must act on the dialog before it returns, as the
    // dialog is destroyed on leaving this function.
    if (hook()) {
        dialog.show();
        hook()(dialog);
        return result;
    }
    dialog.exec();
    return result;
}

int LOG_CReport::ShowDialog(QWidget* owner) const
{
    return LogDialog::run(*this, owner);
}

// The previous hook is returned so that the caller can put it back; an empty one restores the
// modal loop.
LogDialog::Hook LogDialog::setHook(Hook h)
{
    Hook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace tvk::native
