#include "app/channels/ChannelDialogBase.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>

#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::channels {

using forms::MsgBox;

ChannelDialogBase::ChannelDialogBase(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QString());
}

QWidget* ChannelDialogBase::createScrolledWindow()
{
    if (!m_scrolledWindow) {
        m_scrolledWindow = new ScrolledWindow(this);
        m_scrolledWindow->setObjectName(QStringLiteral("ScrolledWindow1"));
        ResizeScrolledWindow();
    }
    return m_scrolledWindow->contents();
}

void ChannelDialogBase::ResizeScrolledWindow()
{
    if (!m_scrolledWindow)
        return;
    const int margin = forms::twipsToPixels(120);
    m_scrolledWindow->setGeometry(0, 0, std::max(0, width() - margin), std::max(0, height() - margin));
}

QProgressBar* ChannelDialogBase::createBusyIndicator(QWidget* parent, int leftTw, int topTw, int widthTw, int heightTw)
{
    m_busy = forms::makeControl<QProgressBar>(parent, QStringLiteral("Animation1"), leftTw, topTw, widthTw, heightTw);
    m_busy->setRange(0, 0);   // busy: no progress value, the bar keeps moving
    m_busy->setTextVisible(false);
    m_busy->hide();
    return m_busy;
}

void ChannelDialogBase::readLanguage()
{
    LanguageHelper helper;
    int32_t primary = 7;
    int32_t sub = 1;
    helper.GetThreadLanguage(primary, sub);
    m_languageId = primary;
}

ChannelTestOutcome ChannelDialogBase::runTest(const QList<QWidget*>& buttons, const std::function<void()>& saveSettings,
                                              bool reportNoCommunication)
{
    m_testing = true;
    for (QWidget* b : buttons)
        b->setEnabled(false);
    m_busy->show();
    repaint();
    QCoreApplication::processEvents();

    saveSettings();
    const ChannelTestOutcome outcome = testChannel(m_devCom.get(), [] { QCoreApplication::processEvents(); });

    m_busy->hide();
    if (reportNoCommunication && outcome.portOpened && !outcome.succeeded())
        MsgBox::show(this, QStringLiteral("No communication!"), QString(), MsgBox::Icon::Critical);
    if (outcome.succeeded())
        MsgBox::show(this, testSuccessText(), testTitle(), MsgBox::Icon::Information);
    else
        MsgBox::show(this, testFailureText(outcome), testTitle(), MsgBox::Icon::Critical);

    for (QWidget* b : buttons)
        b->setEnabled(true);
    m_testing = false;
    return outcome;
}

void ChannelDialogBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ResizeScrolledWindow();
}

void ChannelDialogBase::closeEvent(QCloseEvent* event)
{
    if (m_testing) {
        event->ignore();
        return;
    }
    // Closing unloads the dialog; QDialog's own handler would turn it into a reject().
    event->accept();
}

void ChannelDialogBase::reject()
{
    // Escape does what the cancel button does, and nothing while that is disabled.
    if (auto* cancel = qobject_cast<QAbstractButton*>(cancelButton()); cancel && cancel->isEnabled())
        cancel->click();
}

} // namespace tvk::channels
