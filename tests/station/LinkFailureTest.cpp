// The scan's watch on the link: which answers count as lost requests, where the first one was,
// and that a link gone for three requests in a row is not waited for any more.
#include <gtest/gtest.h>

#include "app/station/LinkFailureRecorder.h"
#include "sim/lib/SimDeviceObj.h"

using namespace tvk;
using tvk::sim::SimDeviceObj;
using tvk::station::LinkFailureRecorder;
using tvk::station::LinkFailures;

namespace {

std::shared_ptr<SimDeviceObj> demoStation()
{
    return SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/demo.xml"));
}

TEST(LinkFailure, LinkCodesAreLostRequestsTheStationsOwnAnswersAreNot)
{
    for (const int32_t code : {ComErrTimeout1, ComErrTimeout2, ComErrCRC, ComErrStartPattern, ComErrIdent,
                               ComErrMultipoint, ComErrSendTel, ComErrOtherAnswer, ComErrNotSent})
        EXPECT_TRUE(LinkFailureRecorder::isLinkFailure(code)) << comErrText(code).toStdString();
    // The station's refusal (ComErrRegResponse) is its answer: the link carried it.
    for (const int32_t code : {ComErrNo, ComErrTargetNr, ComErrTableNr, ComErrOffset, ComErrDataLength,
                               ComErrRegResponse, ComErrNotImplemented})
        EXPECT_FALSE(LinkFailureRecorder::isLinkFailure(code)) << comErrText(code).toStdString();
    // One rule: the scan's link watch and every window judge each code alike.
    for (int32_t code = ComErrNotImplemented; code <= ComErrOtherAnswer + 1; ++code) {
        const RequestFate fate = requestFate(code);
        EXPECT_EQ(LinkFailureRecorder::isLinkFailure(code), fate == RequestFate::AnswerLost || fate == RequestFate::NotSent)
            << comErrText(code).toStdString();
    }

    auto dev = demoStation();
    LinkFailures lost;
    LinkFailureRecorder recorder(dev.get(), lost);
    int32_t cells[2] = {};
    // A coded digital terminal has no register channel: the station says so, the link is fine.
    EXPECT_EQ(recorder.VbRegSyncReadReq(1, 0, 8, 2, cells), ComErrTableNr);
    EXPECT_FALSE(lost.any());

    dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrCRC);
    EXPECT_EQ(recorder.VbRegSyncReadReq(4, 0, 8, 2, cells), ComErrCRC);
    dev->throwNext(QStringLiteral("VbRegSyncReadReq"), ComErrSendTel);
    EXPECT_THROW(tvk::ignoreResult(recorder.VbRegSyncReadReq(5, 0, 8, 2, cells), "the call throws"), ComError);
    EXPECT_EQ(recorder.VbRegSyncReadReq(6, 0, 8, 2, cells), ComErrNo);
    EXPECT_EQ(cells[0], 2701) << "answers pass through";
    EXPECT_EQ(lost.count, 2);
    EXPECT_EQ(lost.firstPosition, 4);
    EXPECT_EQ(lost.firstCode, ComErrCRC);
    EXPECT_EQ(lost.inARow, 0) << "an answer ends the row";
}

TEST(LinkFailure, ALinkGoneForThreeRequestsIsNotWaitedForAnyMore)
{
    struct Case {
        bool throwError;
        int32_t code;
    };
    for (const Case c : {Case{false, ComErrTimeout1}, Case{true, ComErrSendTel}}) {
        SCOPED_TRACE(comErrText(c.code).toStdString());
        auto dev = demoStation();
        dev->addFailure(SimDeviceObj::Failure{QStringLiteral("VbRegSyncReadReq"), -1, -1, -1, -1, c.throwError, c.code});
        LinkFailures lost;
        LinkFailureRecorder recorder(dev.get(), lost);
        int32_t cells[2] = {};
        for (int i = 0; i < 5; ++i) {
            if (c.throwError) {
                EXPECT_THROW(tvk::ignoreResult(recorder.VbRegSyncReadReq(i + 1, 0, 8, 2, cells), "the call throws"), ComError);
            } else {
                EXPECT_EQ(recorder.VbRegSyncReadReq(i + 1, 0, 8, 2, cells), c.code);
            }
        }
        EXPECT_EQ(dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size(),
                  static_cast<size_t>(LinkFailureRecorder::kGiveUpAfter));
        EXPECT_EQ(lost.count, LinkFailureRecorder::kGiveUpAfter) << "only the requests that went out";
        EXPECT_EQ(lost.notSent, 5 - LinkFailureRecorder::kGiveUpAfter) << "told apart";
        EXPECT_TRUE(lost.linkGone());
        EXPECT_EQ(lost.firstPosition, 1);
        EXPECT_EQ(lost.firstCode, c.code);
    }
}

} // namespace
