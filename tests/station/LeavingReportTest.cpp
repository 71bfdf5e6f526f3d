// The lines that tell what the views left to the station and it did not answer: one a kind, the count
// in the right number, in both languages; the lease given back unanswered promises nothing of the
// outputs (the station does nothing when a lease lapses), and everything answered tells nothing.
#include <gtest/gtest.h>

#include "app/station/clsProject.h"

using namespace tvk;

TEST(LeavingReport, EachKindIsToldOnceWithItsCountAndTheLeasePromisesNothing)
{
    struct Case {
        const char* name;
        devcom::LeavingOutcome outcome;
        bool german;
        QStringList lines;
    };
    const Case cases[] = {
        {"nothing left unanswered", {}, false, {}},
        {"one zero write", {1, 0, 0, 0}, false,
         {QStringLiteral("The station did not answer the switching off of the outputs (1 write): outputs you switched on may "
                         "still be on.")}},
        {"three zero writes, German", {3, 0, 0, 0}, true,
         {QStringLiteral("Die Station hat das Ausschalten der Ausgänge nicht beantwortet (3 Schreibzugriffe): eingeschaltete "
                         "Ausgänge können noch an sein.")}},
        {"a drive's stop", {0, 0, 1, 0}, false,
         {QStringLiteral("The station did not answer the stop of a drive and its disabling (1 write): the drive may still be "
                         "enabled and running.")}},
        {"panel keys", {0, 0, 0, 2}, false,
         {QStringLiteral("The station did not answer the writing of the control panel's keys (2 writes): a key may still "
                         "stand as it was last pressed.")}},
        {"the lease alone", {0, 1, 0, 0}, false,
         {QStringLiteral("The station did not answer the giving back of the process-data lease: it may hold the lease until "
                         "it runs out (within 3 s).")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = app::clsProject::leavingReport(c.german, c.outcome);
        EXPECT_EQ(lines, c.lines);
        for (const QString& line : lines)
            if (line.contains(QStringLiteral("lease")))
                EXPECT_FALSE(line.contains(QStringLiteral("output"))) << "the lease keeps nothing switched";
    }
    const devcom::LeavingOutcome all{2, 1, 1, 1};
    EXPECT_EQ(app::clsProject::leavingReport(false, all).size(), 4);
}
