/*
 * Keeps one dialog for the time the project's port closes and turns it into a report when the
 * close leaves lines to tell. The constructor enters the dialog in noteSlot() and hands clsProject
 * a sink that calls tell(). The flag m_telling, set there and not reset, decides how shown(),
 * reject() and closeEvent() behave. The usual order is prepare(), shown(), then waitUntilRead().
 */
#include "app/shell/LeavingNote.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/station/clsProject.h"
#include "interfaces/Language.h"
#include "platform/registry/RegAccess.h"

namespace tvk::app {

namespace {

// The pointer empties itself when the note is deleted, so nothing has to clear the slot and
// prepare() can make a new note afterwards.
QPointer<LeavingNote>& noteSlot()
{
    static QPointer<LeavingNote> note;
    return note;
}

bool headless()
{
    // On these platforms nobody can press OK, so waitUntilRead() must not start its loop there.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

LeavingNote* LeavingNote::prepare()
{
    if (noteSlot())
        return noteSlot();
    auto* note = new LeavingNote();
    // Deletion on close does two jobs: it empties noteSlot() and it emits destroyed, which ends
    // the loop in waitUntilRead().
    note->setAttribute(Qt::WA_DeleteOnClose);
    return note;
}

void LeavingNote::shown()
{
    // Asked here again because the port may have finished closing since prepare() or since the
    // check in openWhilePortCloses().
    if (!m_telling && !clsProject::instance().portClosing()) {
        close();
        return;
    }
    show();
    raise();
    activateWindow();
    if (m_telling)
        m_ok->setFocus(Qt::OtherFocusReason);
}

LeavingNote* LeavingNote::openWhilePortCloses()
{
    if (LeavingNote* note = noteSlot()) {
        if (!note->isVisible())
            note->shown();
        return noteSlot();
    }
    if (!clsProject::instance().portClosing())
        return nullptr;
    LeavingNote* note = prepare();
    note->shown();
    return note;
}

LeavingNote* LeavingNote::current()
{
    return noteSlot();
}

LeavingNote::LeavingNote(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLeavingNote"));
    setWindowTitle(QApplication::applicationName());
    const bool german = lang::isGerman(LanguageHelper::current());
    m_label = new QLabel(german ? QStringLiteral("Die Verbindung zur Station wird geschlossen. Was die Ansichten ihr "
                                                 "hinterlassen haben, geht zuerst hinaus: das Ausschalten der Ausgänge, "
                                                 "das Anhalten der Antriebe, die Rückgabe der Prozessdaten-Freigabe.")
                                : QStringLiteral("Closing the connection to the station. What the views left to it goes "
                                                 "out first: switching off the outputs, stopping the drives, giving back "
                                                 "the process-data lease."),
                         this);
    m_label->setObjectName(QStringLiteral("lblNote"));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setMinimumWidth(m_label->fontMetrics().averageCharWidth() * 72);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_ok->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    noteSlot() = this;
    clsProject& project = clsProject::instance();
    // The project holds this function and may outlive the note, hence the guarded pointer; false
    // tells the caller that no note took the lines.
    project.setLeavingSink([self = QPointer<LeavingNote>(this)](const QStringList& lines) {
        if (!self)
            return false;
        self->tell(lines);
        return true;
    });
    connect(&project, &clsProject::portClosed, this, &LeavingNote::portClosed);
}

LeavingNote::~LeavingNote() = default;

void LeavingNote::tell(const QStringList& lines)
{
    // Set even while the note is hidden: a later shown() then shows the text and gives OK the
    // focus, although the port may be closed by then.
    m_telling = true;
    m_label->setText(lines.join(QStringLiteral("\n\n")));
    m_ok->show();
    m_ok->setDefault(true);
    adjustSize();
    if (!isVisible())
        return;   // shown() shows it
    raise();
    activateWindow();
    m_ok->setFocus(Qt::OtherFocusReason);
}

QString LeavingNote::text() const
{
    return m_label->text();
}

void LeavingNote::portClosed()
{
    // Everything was answered: nothing more to say.
    if (!m_telling)
        close();
}

void LeavingNote::reject()
{
    // Esc closes what it tells, not the note that stands while the port closes.
    if (m_telling)
        QDialog::reject();
}

void LeavingNote::closeEvent(QCloseEvent* event)
{
    // Only the waiting state refuses to close; once tell() has run, the user may close the note
    // even if the port is still closing.
    if (!m_telling && clsProject::instance().portClosing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void LeavingNote::waitUntilRead()
{
    // The note may be deleted during the wait below, so no member is touched before this pointer
    // is checked.
    QPointer<LeavingNote> self(this);
    clsProject::instance().waitForPortClosedAnswering();
    if (!self)
        return;
    if (!m_telling || headless()) {
        close();
        return;
    }
    QEventLoop loop;
    // The loop ends only when the note is destroyed. It therefore relies on the attribute set in
    // prepare(); a note built by the constructor alone would keep it running after OK.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace tvk::app
