// A station that was never mapped, opened in the three views that need its mapping (process data of
// a channel, the mapping report, the trace): each says "Mapping data not available" and, under it,
// why (the coupler has no online monitoring, or the login did not map it) and what to do.
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/HResult.h"
#include "native/chan/IoChView.h"
#include "native/chan/TraceView.h"
#include "native/report/MappingReportView.h"
#include "native/support/pd/MissingMapping.h"
#include "platform/forms/MsgBox.h"
#include "support/BoxPicture.h"
#include "viewkit/Params.h"

using namespace tvk;
using namespace tvk::native;

namespace {

enum class Place { ProcessData, MappingReport, Trace };

const char* placeName(Place p)
{
    switch (p) {
    case Place::ProcessData: return "process-data";
    case Place::MappingReport: return "mapping-report";
    case Place::Trace: return "trace";
    }
    return "";
}

class MissingMappingViews : public test::NativeTest {
protected:
    // Opens the view of the place on the scanned station; the one message box it showed, and whether
    // it asked its host to close.
    forms::MsgBoxMessage openFailing(Place place, int languageId, DevComPtr dev)
    {
        forms::ScopedMsgBoxAnswer answers;
        Params p;
        p.LanguageId = languageId;
        p.UserData = QStringLiteral("0");
        QVariant userData(p.fullText());
        const xml::Node terminal = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='1']"));
        xml::Node node = place == Place::ProcessData ? terminal : m_station;
        std::unique_ptr<ViewBase> view;
        if (place == Place::ProcessData)
            view = std::make_unique<CIoChView>();
        else if (place == Place::MappingReport)
            view = std::make_unique<CRepGlobDevMappingView>();
        else
            view = std::make_unique<CTraceView>();
        QStringList events;
        QObject::connect(view.get(), &ViewBase::ObjectEvent,
                         [&events](const QString& name, const QVariantList&) { events << name; });
        EXPECT_EQ(view->RefreshData(node, dev, userData).toInt(), E_FAIL);
        EXPECT_EQ(events, QStringList{QStringLiteral("ReqUnload")}) << "the document closes";
        EXPECT_EQ(answers.messages().size(), 1);
        return answers.messages().value(0);
    }
};

TEST_F(MissingMappingViews, EachPlaceSaysWhyAndWhatToDo)
{
    const struct {
        const char* station;
        MissingMapping reason;
    } stations[] = {
        {"terminals.xml", MissingMapping::NoOnlineMonitoring},   // no feature word in R244
        {"demo.xml", MissingMapping::NotMapped},                 // the feature word, but scanned only
    };
    for (const auto& s : stations) {
        openStation(QString::fromLatin1(s.station));
        for (Place place : {Place::ProcessData, Place::MappingReport, Place::Trace}) {
            for (int languageId : {7, 9}) {
                SCOPED_TRACE(testing::Message() << s.station << ", " << placeName(place) << ", " << languageId);
                const forms::MsgBoxMessage shown = openFailing(place, languageId, m_dev);
                // The trace view's texts are English in both languages.
                const bool english = languageId == 9 || place == Place::Trace;
                EXPECT_EQ(shown.text, QStringLiteral("Mapping data not available\n\n") + missingMappingText(s.reason, english));
                EXPECT_EQ(shown.icon, forms::MsgBox::Icon::Critical);
                test::saveBoxPicture(shown, QStringLiteral("mapping-missing-%1-%2-%3")
                                   .arg(QLatin1String(placeName(place)))
                                   .arg(s.reason == MissingMapping::NotMapped ? QStringLiteral("not-mapped")
                                                                              : QStringLiteral("no-monitoring"))
                                   .arg(languageId));
            }
        }
    }
}

TEST_F(MissingMappingViews, TheReasonNamesWhatToDoInBothLanguages)
{
    for (MissingMapping reason : {MissingMapping::NoOnlineMonitoring, MissingMapping::NotMapped}) {
        EXPECT_TRUE(missingMappingText(reason, true).contains(QStringLiteral("Online > Login")));
        EXPECT_TRUE(missingMappingText(reason, false).contains(QStringLiteral("Online > Einloggen")));
    }
    EXPECT_TRUE(missingMappingText(MissingMapping::NoOnlineMonitoring, true).contains(QStringLiteral("online monitoring")));
    EXPECT_TRUE(missingMappingText(MissingMapping::NoOnlineMonitoring, false).contains(QStringLiteral("Online Monitoring")));
}

// Without an answer from the coupler (offline, or the read fails) the reason is the login's; a
// mapping that was made and refused keeps its own message, with nothing added.
TEST_F(MissingMappingViews, NoAnswerOrARefusedMapping)
{
    openStation(QStringLiteral("terminals.xml"));
    auto silent = std::make_shared<test::RefusingDevice>(m_dev, [](int, int, int) { return true; });
    for (DevComPtr dev : {DevComPtr(), DevComPtr(silent)}) {
        const forms::MsgBoxMessage shown = openFailing(Place::MappingReport, 9, dev);
        EXPECT_EQ(shown.text, QStringLiteral("Mapping data not available\n\n")
                                  + missingMappingText(MissingMapping::NotMapped, true));
    }

    xml::Node devices = m_station.ownerDocument().selectSingleNode(QStringLiteral("/Station/Devices"));
    xml::Node global = devices.insertBefore(xml::Document::createElement(QStringLiteral("ProcessDataGlobal")),
                                            devices.firstChild());
    global.appendElement(QStringLiteral("Result")).appendElement(QStringLiteral("Description"),
                                                                 QStringLiteral("Terminal 7 unknown"));
    for (Place place : {Place::ProcessData, Place::MappingReport, Place::Trace}) {
        SCOPED_TRACE(placeName(place));
        EXPECT_EQ(openFailing(place, 9, m_dev).text, QStringLiteral("Terminal 7 unknown"));
    }
}

} // namespace
