#pragma once
// The IO-Link master control: as a view of the program (the master terminal's registers) or as
// the page object of the configuration host (the host's tree item and the device-access library),
// it shows the tree property sheet of the master: General, then Port1 to Port4 with their Settings
// and Parameter pages. extensionObj is the object the host creates first.
#include <array>
#include <memory>
#include <QObject>

#include "ext/iolink/master/GxExtPP.h"
#include "interfaces/GxSmHost.h"
#include "viewkit/ViewBase.h"

class QLabel;
class QStackedWidget;
class QTreeWidget;

namespace tvk::iolink {

class PageBase;

inline const QString kPageProgId = QStringLiteral("GxSmIOLinkExtension.GxExtPP");

class GxExtPP : public ViewBase, public IGxSmExtensionPP3 {
    Q_OBJECT
public:
    explicit GxExtPP(QWidget* parent = nullptr);
    ~GxExtPP() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    int32_t SetContext(const QVariant&, const QVariant&, const QVariant&) override { return E_NOTIMPL; }
    int32_t Activate(const QVariant&) override { return E_NOTIMPL; }
    int32_t GetTitle(QString* title) override;
    int32_t CreatePages(const QVariant& parent, IGxSmTreeItem* item, const QVariant& a, const QVariant& b,
                        const QVariant& c, const QVariant& d) override;
    int32_t Deactivate(const QVariant&) override { return E_NOTIMPL; }

    CGxExtPP& master() { return m_master; }
    // The page of that caption ("General", "Port1::Settings" ...), or null before the sheet exists.
    PageBase* page(const QString& caption) const;
    // Shows the page as a click on its tree entry does.
    void showPage(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSheet();
    void fitSheet();

    CGxExtPP m_master;
    QWidget* m_sheet = nullptr;
    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<PageBase*> m_pages;
};

// What closing the view says of port changes a port write left unwritten (they stay "to be
// written" until an apply writes them, and a close writes nothing): the ports named, in the
// interface's language; empty when none is left.
QString droppedChangesText(const CGxExtPP& master, int32_t languageId);

class extensionObj : public QObject, public IGxSmExtension2 {
    Q_OBJECT
public:
    explicit extensionObj(QObject* parent = nullptr) : QObject(parent) {}

    int32_t Initialize(const QVariant&) override { return S_OK; }
    int32_t GetPageProgId(int32_t kind, int32_t variant, QString* progId) override;
    int32_t HasPages(int32_t flag, int32_t* answer) override;
};

} // namespace tvk::iolink
