#pragma once
// The base of the view fixtures: a view created by its ProgID from its component library, shown and
// handed its device node, device object and Params text as the host does, and the controls it is
// driven by (found by objectName).
#include <memory>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include "interfaces/DeviceObj.h"
#include "interfaces/ViewContract.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/xml/Xml.h"
#include "viewkit/Params.h"

namespace tvk::test {

class ViewFixture : public testing::Test {
protected:
    // Loads the component library that holds the views (once per test suite, from SetUpTestSuite).
    static void loadComponents(const QString& library)
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(library, &error)) << error.toStdString();
    }

    void TearDown() override { m_view.reset(); }

    // Creates the view by its ProgID and shows it, resized to size unless that is empty.
    IView* createView(const QString& progId, QSize size = {})
    {
        QString error;
        QObject* obj = com::ComponentRegistry::instance().create(progId, &error);
        EXPECT_NE(obj, nullptr) << error.toStdString();
        m_view.reset(qobject_cast<QWidget*>(obj));
        if (!size.isEmpty())
            m_view->resize(size);
        m_view->show();
        auto* view = dynamic_cast<IView*>(m_view.get());
        EXPECT_NE(view, nullptr);
        return view;
    }

    // Creates and shows the view and calls its RefreshData with the node, the device object (empty:
    // offline) and the Params text.
    QWidget* hostView(const QString& progId, xml::Node& node, DevComPtr dev, const QString& params, QSize size = {})
    {
        IView* view = createView(progId, size);
        QVariant userData(params);
        view->RefreshData(node, dev, userData);
        return m_view.get();
    }

    // The full Params text of a language and a view record's UserData.
    static QString paramsText(int languageId, const QString& userData)
    {
        Params p;
        p.LanguageId = languageId;
        p.UserData = userData;
        return p.fullText();
    }

public:
    // The controls, also for the actions of table-driven cases.
    template <class T = QWidget>
    T* ctl(const QString& name) const
    {
        T* w = m_view->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
        return w;
    }
    // A label's, button's or field's text, a list's chosen entry or a frame's caption.
    QString text(const QString& name) const
    {
        QWidget* w = ctl(name);
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title();
        return {};
    }
    bool ticked(const QString& name) const { return ctl<QAbstractButton>(name)->isChecked(); }
    void setText(const QString& name, const QString& value) { ctl<QLineEdit>(name)->setText(value); }
    void click(const QString& name) { ctl<QAbstractButton>(name)->click(); }
    // Picks an entry of a list as the user does.
    void pickEntry(const QString& name, int entry)
    {
        auto* c = ctl<QComboBox>(name);
        c->setCurrentIndex(entry);
        emit c->activated(entry);
    }
    void apply() { click(QStringLiteral("cmdApply")); }

protected:
    std::unique_ptr<QWidget> m_view;
};

} // namespace tvk::test
