#pragma once
// The declaration generator as the program hosts it: created by its ProgID from its component
// library, in a program environment of its own (registry and data folder), reading the
// "test2b.xml" a test puts into the data folder. Its menu and save dialog are answered the way a
// user would, once they are open.
#include <functional>
#include <memory>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/com/ComponentRegistry.h"
#include "support/ViewFixture.h"
#include "support/shell/ProgramEnvironment.h"

namespace tvk::test {

// Runs answer on the first popup menu or modal dialog that opens within two seconds.
inline void whenModalOpens(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(w);
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Types a file name into an open file dialog and accepts it, as the user does. (selectFile leaves
// the name field alone while that field has the focus, which depends on how soon the dialog is
// active.)
inline void chooseFile(QFileDialog* dialog, const QString& path)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();   // the file dialog's own accept is protected
}

// The entries of a popup menu, separators as "-".
inline QStringList menuEntries(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

class PlcVarsTest : public ViewFixture {
protected:
    static void SetUpTestSuite() { loadComponents(QStringLiteral(TVK_PLCVARS_LIBRARY)); }

    QString stationPath() const { return m_env.dataFolder() + QStringLiteral("/test2b.xml"); }

    void writeStation(const QString& text) const
    {
        QFile file(stationPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Creates the control (language: the registry value, none when empty) and shows it.
    QWidget* open(const QString& language = QStringLiteral("1"))
    {
        if (!language.isEmpty())
            m_env.setUserValue(QStringLiteral("Language"), language);
        QString error;
        QObject* obj = com::ComponentRegistry::instance().create(QStringLiteral("TvkPlcVars.clsListSPSVariables"), &error);
        EXPECT_NE(obj, nullptr) << error.toStdString();
        m_view.reset(qobject_cast<QWidget*>(obj));
        if (!m_view)
            return nullptr;
        m_view->resize(1100, 560);
        m_view->show();
        m_view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        return m_view.get();
    }

    template <class T>
    T* find(const QString& name) const
    {
        T* w = m_view ? m_view->findChild<T*>(name) : nullptr;
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    QTableWidget* grid() const { return find<QTableWidget>(QStringLiteral("gridChannels")); }

    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = grid()->item(row, column);
        return item ? item->text() : QString();
    }

    // The centre of a cell in the grid's viewport.
    QPoint cellPoint(int row, int column) const
    {
        return grid()->visualRect(grid()->model()->index(row, column)).center();
    }

    ProgramEnvironment m_env;
};

} // namespace tvk::test
