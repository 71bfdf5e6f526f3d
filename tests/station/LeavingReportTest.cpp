// The lines that tell what the views left to the station and it did not answer or never got: one a
// kind, the count in the right number, in both languages; the zeros of a view in which nothing was
// switched on claim no output of the user's, writes never sent are told as not sent, the lease given
// back unanswered promises nothing of the outputs (the station does nothing when a lease lapses), and
// everything answered tells nothing.
#include <gtest/gtest.h>

#include "app/station/clsProject.h"

using namespace tvk;

namespace {

// Builds an outcome in which one kind alone is set, the pointer to member choosing which. So
// outcome(&O::zeros, 2, 1) means two zero writes without an answer and one never sent, and the
// other kinds stay as the default constructor leaves them.
devcom::LeavingOutcome outcome(devcom::LeavingCount devcom::LeavingOutcome::*kind, int unanswered, int notSent)
{
    devcom::LeavingOutcome o;
    // The order inside the braces matters: the unanswered count comes first, the unsent one
    // second.
    o.*kind = {unanswered, notSent};
    return o;
}

} // namespace

TEST(LeavingReport, EachKindIsToldOnceWithItsCountAndOnlyWhatIsTrue)
{
    using O = devcom::LeavingOutcome;
    struct Case {
        const char* name;
        devcom::LeavingOutcome outcome;
        bool german;
        // The whole report in its order, compared word for word; an empty list demands that
        // nothing is told.
        QStringList lines;
    };
    // The wording depends on which of the two counts is above zero. With {2, 1} both stand in one
    // line and each takes its own number: "2 writes; 1 write not sent". With {0, 2} the sentence
    // itself changes to "was not sent". The lease lines carry no count.
    const Case cases[] = {
        {"nothing left unanswered", {}, false, {}},
        {"one zero write", outcome(&O::zeros, 1, 0), false,
         {QStringLiteral("The station did not answer the switching off of the outputs (1 write): outputs you switched on may "
                         "still be on.")}},
        {"three zero writes, German", outcome(&O::zeros, 3, 0), true,
         {QStringLiteral("Die Station hat das Ausschalten der Ausgänge nicht beantwortet (3 Schreibzugriffe): eingeschaltete "
                         "Ausgänge können noch an sein.")}},
        {"zero writes unanswered and not sent", outcome(&O::zeros, 2, 1), false,
         {QStringLiteral("The station did not answer the switching off of the outputs (2 writes; 1 write not sent): outputs "
                         "you switched on may still be on.")}},
        {"zero writes never sent", outcome(&O::zeros, 0, 2), false,
         {QStringLiteral("The switching off of the outputs was not sent (2 writes): outputs you switched on may still be on.")}},
        {"the zeros of a view in which nothing was switched on", outcome(&O::idleZeros, 1, 0), false,
         {QStringLiteral("The station did not answer the zeros for the outputs of a view that was left (1 write); no output "
                         "had been switched on in that view.")}},
        {"the same never sent, German", outcome(&O::idleZeros, 0, 3), true,
         {QStringLiteral("Die Nullen für die Ausgänge einer verlassenen Ansicht wurden nicht gesendet (3 Schreibzugriffe); "
                         "in der Ansicht war kein Ausgang eingeschaltet worden.")}},
        {"a drive's stop", outcome(&O::stops, 1, 0), false,
         {QStringLiteral("The station did not answer the stop of a drive and its disabling (1 write): the drive may still be "
                         "enabled and running.")}},
        {"a drive's stop never sent", outcome(&O::stops, 0, 1), false,
         {QStringLiteral("The stop of a drive and its disabling were not sent (1 write): the drive may still be enabled and "
                         "running.")}},
        {"panel keys", outcome(&O::keys, 2, 0), false,
         {QStringLiteral("The station did not answer the writing of the control panel's keys (2 writes): a key may still "
                         "stand as it was last pressed.")}},
        {"panel keys never sent", outcome(&O::keys, 0, 2), false,
         {QStringLiteral("The writing of the control panel's keys was not sent (2 writes): the panel holds its keys as it "
                         "last took them.")}},
        {"the lease alone", outcome(&O::giveBacks, 1, 0), false,
         {QStringLiteral("The station did not answer the giving back of the process-data lease: it may hold the lease until "
                         "it runs out (within 3 s).")}},
        {"the lease never given back", outcome(&O::giveBacks, 0, 1), false,
         {QStringLiteral("The giving back of the process-data lease was not sent: it may hold the lease until it runs out "
                         "(within 3 s).")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = app::clsProject::leavingReport(c.german, c.outcome);
        EXPECT_EQ(lines, c.lines);
        for (const QString& line : lines) {
            // The exact comparison above already fixes the text, but these two checks also hold
            // the table to the rules: an expected line reworded together with the code still fails
            // if it ties the lease to outputs. They look for English words, so the German rows
            // pass them whatever they say.
            if (line.contains(QStringLiteral("lease")))
                EXPECT_FALSE(line.contains(QStringLiteral("output"))) << "the lease keeps nothing switched";
            if (c.outcome.idleZeros.any())
                EXPECT_FALSE(line.contains(QStringLiteral("you switched on"))) << "nothing was switched on";
        }
    }
    // All five kinds at once, to show that none hides another and that both counts of a kind share
    // a line.
    devcom::LeavingOutcome all;
    all.zeros = {2, 1};
    all.idleZeros = {1, 0};
    all.giveBacks = {1, 1};
    all.stops = {0, 1};
    all.keys = {1, 0};
    // The counts add up to eight, yet five lines are due: zeros {2, 1} and giveBacks {1, 1} give
    // one each. Only the number of lines is checked here, not their order or text.
    EXPECT_EQ(app::clsProject::leavingReport(false, all).size(), 5);
}
