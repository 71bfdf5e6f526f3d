#include "platform/forms/BesideWindow.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

#include "platform/wait/OffWindow.h"

namespace tvk::forms {

void runWithProgress(QWidget* owner, const QString& objectName, const QString& title, const QString& label,
                     const std::function<void()>& work)
{
    QPointer<QProgressDialog> dialog;
    if (wait::onWindowThread() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        dialog = new QProgressDialog(owner);
        dialog->setObjectName(objectName);
        dialog->setWindowTitle(title);
        dialog->setLabelText(label);
        // The work runs to its end: there is nothing to cancel.
        dialog->setCancelButton(nullptr);
        dialog->setRange(0, 0);
        // Not modal: the user's input waits anyway, and a modal dialog's update would run it.
        dialog->setWindowModality(Qt::NonModal);
        dialog->setMinimumDuration(kProgressAfterMs);
        dialog->setValue(0);   // the moment from which the time until it shows counts
    }
    struct Closed {
        QPointer<QProgressDialog>& shown;
        ~Closed() { delete shown.data(); }
    } closed{dialog};
    wait::offWindowThread(work);
}

} // namespace tvk::forms
