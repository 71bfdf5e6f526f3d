// The device tree from a station document: node texts, keys, records, pictures and what is left out.
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "LoginSupport.h"
#include "app/core/clsCommon.h"
#include "app/station/clsView.h"
#include "app/station/modTreeView.h"
#include "platform/xml/Xml.h"

using namespace tvk;
using namespace tvk::app;

namespace {

// Checks how modTreeView turns a station document into tree nodes and view records. The string
// helpers nest into one another, views inside devices and devices inside a station, and station()
// parses the result. buildTree then fills a plain QTreeWidget and a ViewCollection, and the tests
// compare texts, keys, records and icons. A key links each node to its record, and the counter
// behind the keys runs on between builds, so tests compare it with a value read beforehand. Tree
// and records must be cleared together before a rebuild that is to be compared.
QString device(const QString& pos, const QString& sel, const QString& icon, const QString& name,
               const QString& views = {}, const QString& extra = {})
{
    // One arg() call with several strings replaces the markers in a single pass, so a percent sign
    // inside a name or a nested view is not taken for a marker. The name fills several places: "C"
    // gives NameCompID1 "C", NameCompID2 "N2-C" and both descriptions, which lets a test tell from
    // the node text which field was used.
    return QStringLiteral("<Device Name=\"%4\" Pos=\"%1\" Icon=\"%3\"><NameCompID1>%4</NameCompID1>"
                          "<NameCompID2>N2-%4</NameCompID2><NameCompID3>N3</NameCompID3><SelCompID>%2</SelCompID>"
                          "<Desc1031>Beschreibung %4</Desc1031><Desc1033>Description %4</Desc1033>"
                          "<CfgTool><TextInfos/><Views>%5</Views></CfgTool><Tables/>%6</Device>")
        .arg(pos, sel, icon, name, views, extra);
}

// Children are ready-made View elements placed inside this one. With an empty ProgID and some
// children the entry serves as a folder.
QString view(const QString& de, const QString& en, const QString& icon, const QString& progId,
             const QString& userData, const QString& children = {})
{
    return QStringLiteral("<View Desc1031=\"%1\" Desc1033=\"%2\" Icon=\"%3\" ProgID=\"%4\" UserData=\"%5\">%6</View>")
        .arg(de, en, icon, progId, userData, children);
}

xml::Node station(const QString& devices)
{
    // The document is local, while the returned node is read by the tests long after; this relies
    // on the node keeping its document alive.
    xml::Document doc;
    // ASSERT macros need a function returning void, so a parse error is reported with EXPECT and
    // the test goes on.
    EXPECT_TRUE(doc.loadXML(QStringLiteral("<Station Name=\"Station X\"><Devices>") + devices
                            + QStringLiteral("</Devices></Station>")));
    return doc.documentElement();
}

// Lists column 0 of the direct children only; deeper levels need a call of their own.
QStringList texts(const QTreeWidgetItem* parent)
{
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

QStringList topTexts(const QTreeWidget& tree)
{
    // Top-level items are children of the invisible root, so the same helper serves them.
    return texts(tree.invisibleRootItem());
}

// Each test gets a new tree and a new collection, but the key counter and the program-wide records
// live outside the fixture.
class TreeView : public testing::Test {
protected:
    test::LoginEnvironment env;
    QTreeWidget tree;
    ViewCollection views;
};

TEST_F(TreeView, DeviceNodeTexts)
{
    // SelCompID chooses the name: 0 shows the first, 1 the second with its "N2-" prefix, and both
    // 2 and -7 show the plain name again. Pos is read as a number, so "03" becomes "Pos 3".
    const xml::Node st = station(device("0", "0", "10", "BK3120-0000") + device("03", "1", "11", "QT3052-0000")
                                 + device("4", "2", "12", "QT2002-0000") + device("5", "-7", "12", "QT2008-0000"));
    modTreeView::buildTree(&tree, st, 1, views);
    EXPECT_EQ(topTexts(tree), (QStringList{"Pos 0: BK3120-0000  (Description BK3120-0000)",
                                           "Pos 3: N2-QT3052-0000  (Description QT3052-0000)",
                                           "Pos 4: QT2002-0000  (Description QT2002-0000)",
                                           "Pos 5: QT2008-0000  (Description QT2008-0000)"}));
    tree.clear();
    views.clear();
    // The third argument is the language: 0 takes Desc1031, 1 takes Desc1033.
    modTreeView::buildTree(&tree, st, 0, views);
    EXPECT_EQ(topTexts(tree)[0], QStringLiteral("Pos 0: BK3120-0000  (Beschreibung BK3120-0000)"));

    // A device without a name (a box's built-in module) is named by its description, with no run of
    // blanks where the name would stand.
    tree.clear();
    // Both are emptied because a build appends; the old nodes would otherwise still be listed in
    // front.
    views.clear();
    modTreeView::buildTree(&tree,
                           station(QStringLiteral("<Device Name=\"\" Pos=\"1\" Icon=\"20\"><NameCompID1/><NameCompID2/>"
                                                  "<SelCompID>0</SelCompID><Desc1031>Signal-Kanäle</Desc1031>"
                                                  "<Desc1033>Signal-Channels</Desc1033><CfgTool><TextInfos/><Views/>"
                                                  "</CfgTool><Tables/></Device>")),
                           1, views);
    EXPECT_EQ(topTexts(tree), QStringList{QStringLiteral("Pos 1: (Signal-Channels)")});
}

TEST_F(TreeView, KeysCountOnAcrossBuilds)
{
    // Three nodes come of this: the coupler, its Settings entry and the second device, and each
    // takes one key.
    const xml::Node st = station(device("0", "0", "10", "C", view("Einstellungen", "Settings", "36", "CommonSetting", "0"))
                                 + device("1", "0", "11", "T"));
    // Read before the build, as earlier tests have already moved the counter. If it stands at 10,
    // the first build gives Key11 to Key13.
    const int32_t before = modTreeView::keyCounter();
    modTreeView::buildTree(&tree, st, 1, views);
    ASSERT_EQ(views.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(views.at(i)->Key, QStringLiteral("Key%1").arg(before + 1 + i));

    tree.clear();
    views.clear();
    modTreeView::buildTree(&tree, st, 1, views);
    // Clearing does not set the counter back: starting from 10, the second build begins at Key14
    // and leaves the counter at 16. A key of an old node can therefore not match a record of the
    // new tree.
    EXPECT_EQ(views.at(0)->Key, QStringLiteral("Key%1").arg(before + 4));
    EXPECT_EQ(modTreeView::nodeKey(tree.topLevelItem(0)), QStringLiteral("Key%1").arg(before + 4));
    EXPECT_EQ(modTreeView::keyCounter(), before + 6);
}

TEST_F(TreeView, RecordsOfDeviceAndViewNodes)
{
    // A folder without a ProgID holding one table entry, followed by a plain entry, so that
    // records on two levels below the device can be compared.
    const xml::Node st = station(device("0", "0", "10", "C",
                                        view("Tabellen", "Tables", "43", "", "",
                                             view("Tabelle 0", "Table 0", "43", "TableView", "0"))
                                            + view("Prozessdaten", "Process data", "39", "ProcessData", "0")));
    modTreeView::buildTree(&tree, st, 1, views);
    QTreeWidgetItem* coupler = tree.topLevelItem(0);
    ASSERT_NE(coupler, nullptr);
    EXPECT_EQ(texts(coupler), (QStringList{"Tables", "Process data"}));
    QTreeWidgetItem* folder = coupler->child(0);
    EXPECT_EQ(texts(folder), QStringList{"Table 0"});

    // Goes from the node to its record by key, the same link that the two lookups below use.
    const ViewPtr deviceRecord = views.item(modTreeView::nodeKey(coupler));
    ASSERT_TRUE(deviceRecord);
    EXPECT_EQ(deviceRecord->Caption.toString(), coupler->text(0));
    EXPECT_EQ(deviceRecord->progId(), QString());
    EXPECT_EQ(deviceRecord->userData(), QString());
    // The record points back to its node, so the link can be followed both ways.
    EXPECT_EQ(deviceRecord->TreeNode, coupler);
    // The record carries the Device element itself, not the station or a part of the device.
    EXPECT_EQ(deviceRecord->IXmlData, st.selectSingleNode(QStringLiteral("Devices/Device")));

    const ViewPtr folderRecord = views.item(modTreeView::nodeKey(folder));
    ASSERT_TRUE(folderRecord);
    EXPECT_TRUE(folderRecord->progId().isEmpty());
    const ViewPtr tableRecord = views.item(modTreeView::nodeKey(folder->child(0)));
    ASSERT_TRUE(tableRecord);
    EXPECT_EQ(tableRecord->progId(), QStringLiteral("TableView"));
    EXPECT_EQ(tableRecord->userData(), QStringLiteral("0"));
    EXPECT_EQ(tableRecord->Caption.toString(), QStringLiteral("Table 0"));
    EXPECT_EQ(tableRecord->IXmlData, deviceRecord->IXmlData) << "view nodes carry their device";
    EXPECT_FALSE(tableRecord->Icon.isValid());
    EXPECT_EQ(tableRecord->IExchange, nullptr);
    // nodeIcon returns the number from the Icon attribute and not the picture.
    EXPECT_EQ(modTreeView::nodeIcon(folder->child(0)), 43);
    EXPECT_EQ(modTreeView::nodeIcon(coupler), 10);
}

TEST_F(TreeView, PicturesComeFromTheIconProvider)
{
    QList<int> asked;
    // The provider is a program-wide hook, and this one writes to a local list. The earlier
    // provider is kept to be put back.
    auto previous = modTreeView::setIconProvider([&](int index) {
        asked << index;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    });
    modTreeView::buildTree(&tree, station(device("0", "0", "10", "C", view("A", "A", "41", "X", "0")
                                                                      + view("B", "B", "x", "Y", "1"))),
                           1, views);
    // Must come before the test ends, since the lambda refers to a local list; no assertion above
    // it can leave the test early.
    modTreeView::setIconProvider(previous);
    // The device's icon is asked for before that of its entry. The "x" of entry B never reaches
    // the provider, and its node reports -1.
    EXPECT_EQ(asked, (QList<int>{10, 41}));
    EXPECT_FALSE(tree.topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(tree.topLevelItem(0)->child(1)->icon(0).isNull()) << "an icon that is no number shows none";
    EXPECT_EQ(modTreeView::nodeIcon(tree.topLevelItem(0)->child(1)), -1);
}

TEST_F(TreeView, SubDevicesFollowTheViewEntries)
{
    // A SubDevice element wraps a complete Device. It is passed as the extra text, so it stands
    // after CfgTool inside the box.
    const QString sub = QStringLiteral("<SubDevice>") + device("1", "0", "20", "IO", view("Kanal 1", "Channel 1", "40", "", "")) +
                        QStringLiteral("</SubDevice>");
    modTreeView::buildTree(&tree, station(device("0", "0", "10", "BOX", view("Einstellungen", "Settings", "36", "S", "0"), sub)),
                           1, views);
    QTreeWidgetItem* box = tree.topLevelItem(0);
    // A sub-device gets the same "Pos" text as a top-level device and is placed below the view
    // entries, with its own entries beneath it.
    EXPECT_EQ(texts(box), (QStringList{"Settings", "Pos 1: IO  (Description IO)"}));
    EXPECT_EQ(texts(box->child(1)), QStringList{"Channel 1"});
}

TEST_F(TreeView, WhatIsLeftOut)
{
    // Each device breaks one rule: empty position, position that is no number, empty icon, name
    // choice that is no number, and no description. One of these is enough to leave the device
    // out.
    const QString broken[] = {
        device("", "0", "10", "NoPos"),
        device("x", "0", "10", "BadPos"),
        device("2", "0", "", "NoIcon"),
        device("3", "y", "10", "BadSel"),
        QStringLiteral("<Device Pos=\"4\" Icon=\"1\"><SelCompID>0</SelCompID><NameCompID1>NoDesc</NameCompID1></Device>"),
    };
    // The element that is no Device gives no node either. "Nur deutsch" has an empty English text
    // and is left out of this English build.
    QString devices = QStringLiteral("<ProcessDataGlobal/>") + device("0", "0", "10", "C",
        view("", "", "1", "Hidden", "0", view("Inner", "Inner", "1", "X", "0"))   // no text: left out with its entries
        + view("Nur deutsch", "", "1", "GermanOnly", "0")
        + view("Shown", "Shown", "1", "Y", "0"));
    for (const QString& b : broken)
        devices += b;
    // A good device after the broken ones shows that the build skips them and carries on.
    devices += device("9", "0", "10", "Last");
    const int32_t before = modTreeView::keyCounter();
    modTreeView::buildTree(&tree, station(devices), 1, views);
    EXPECT_EQ(topTexts(tree), (QStringList{"Pos 0: C  (Description C)", "Pos 9: Last  (Description Last)"}));
    EXPECT_EQ(texts(tree.topLevelItem(0)), QStringList{"Shown"});
    // The three records belong to device C, its entry "Shown" and device "Last".
    EXPECT_EQ(views.count(), 3);
    EXPECT_EQ(modTreeView::keyCounter(), before + 3) << "devices left out take no key";

    tree.clear();
    views.clear();
    // The same entry built in language 0 does appear, so leaving it out depends on the text in the
    // chosen language alone.
    modTreeView::buildTree(&tree, station(device("0", "0", "10", "C", view("Nur deutsch", "", "1", "GermanOnly", "0"))), 0, views);
    EXPECT_EQ(texts(tree.topLevelItem(0)), QStringList{"Nur deutsch"});
}

TEST_F(TreeView, EmptyStations)
{
    modTreeView::buildTree(&tree, station(QString()), 1, views);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // A null node, as when no station is loaded, is accepted and leaves the tree empty, just like
    // a station without devices.
    modTreeView::buildTree(&tree, xml::Node(), 1, views);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    modTreeView::fBuildTree(&tree, QString(), QString(), xml::Node());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(views.count(), 0);
}

TEST_F(TreeView, ProgramFormUsesTheSettingsLanguageAndTheProgramsRecords)
{
    const xml::Node st = station(device("0", "0", "10", "C", view("Einstellungen", "Settings", "36", "S", "0")));
    // fBuildTree has no language argument and takes it from clsCommon, so it must be set before
    // the call.
    clsCommon::instance().setLanguageType(1);
    // The two strings have no effect on the nodes. The records go to the global gcolViews() and
    // not to the fixture's collection.
    modTreeView::fBuildTree(&tree, QStringLiteral("ignored"), QStringLiteral("ignored"), st);
    EXPECT_EQ(texts(tree.topLevelItem(0)), QStringList{"Settings"});
    // One record for the device and one for its entry. The exact count needs a global collection
    // that was empty before.
    ASSERT_EQ(gcolViews().count(), 2);
    EXPECT_EQ(modTreeView::viewOf(tree.topLevelItem(0)->child(0))->progId(), QStringLiteral("S"));

    tree.clear();
    // The global collection is cleared along with the tree, or records of deleted nodes would stay
    // in it.
    gcolViews().clear();
    clsCommon::instance().setLanguageType(0);
    modTreeView::fBuildTree(&tree, QString(), QString(), st);
    EXPECT_EQ(texts(tree.topLevelItem(0)), QStringList{"Einstellungen"});
}

} // namespace
