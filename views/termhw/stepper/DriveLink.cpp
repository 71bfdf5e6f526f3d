/*
 * Carries a page's reads and writes to the drive as jobs on the device's station queue and brings
 * the results back through a reply box. attach must come first: without a station each request
 * answers ComErrNotSent, and does so inside the call, whereas a queued request answers later. Jobs
 * copy the table, word and terminal numbers when they are posted, so a later attach does not
 * redirect them. Output writes are numbered so that older words cannot overwrite newer ones.
 */
#include "views/termhw/stepper/DriveLink.h"

#include "interfaces/DevErr.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/QueuedTransfers.h"
#include "views/termhw/pagebase/RegisterCall.h"

namespace tvk::termhw::stepper {

namespace {

int32_t transfer(const DevComPtr& device, bool write, int32_t position, int tableOrChannel, int first, int count,
                 int32_t* cells)
{
    if (!device)
        return ComErrNotSent;
    QString why;
    return registerCall(device, write, position, tableOrChannel, first, count, cells, why);
}

} // namespace

DriveLink::DriveLink(QObject* page) : m_reply(std::make_shared<native::DYN_CReplyBox>(page)) {}

DriveLink::~DriveLink()
{
    // A late reply would otherwise run its lambda on a destroyed link. Closing the box does not
    // withdraw the jobs already posted.
    close();
}

void DriveLink::attach(const DevComPtr& device, int outputTable, int outputWord, int inputTable, int inputWord,
                       int32_t terminal)
{
    m_station = device ? native::DYN_CStation::of(device) : nullptr;
    m_outputTable = outputTable;
    m_outputWord = outputWord;
    m_inputTable = inputTable;
    m_inputWord = inputWord;
    m_terminal = terminal;
}

void DriveLink::close()
{
    m_reply->close();
}

void DriveLink::post(bool first, std::function<int32_t(const DevComPtr& device)> work, Done done)
{
    if (!m_station) {
        if (done)
            done(ComErrNotSent);
        return;
    }
    // Raised when the job is posted and lowered only in the reply, so it counts requests whose
    // answer has not yet been handed over.
    ++m_pending;
    auto job = [this, work = std::move(work), reply = m_reply, done = std::move(done)](native::DYN_CStation& station) {
        const int32_t code = work(station.device());
        // The reply box hands nothing over once the page has gone, so this link is still there.
        reply->send([this, done, code] {
            --m_pending;
            if (done)
                done(code);
        });
    };
    if (first)
        m_station->postFirst(std::move(job));
    else
        m_station->post(std::move(job));
}

void DriveLink::writeOutputs(const std::array<uint16_t, 3>& words, bool stop, Done done, bool leaving)
{
    const uint64_t number = ++m_outputs->handedOver;
    if (!m_station) {
        if (done)
            done(ComErrNotSent);
        return;
    }
    // Taken before the job is posted, so that the transfer is on record before the job can report
    // it done, and after the station check, so that no mark is left without a job.
    const unsigned mark = leaving ? devcom::leavingTransferQueued(devcom::Leaving::DriveStop) : 0;
    post(
        stop,
        [outputs = m_outputs, number, words, table = m_outputTable, word = m_outputWord, leaving,
         mark](const DevComPtr& device) {
            // Newer words went out first (a stop ahead of them): these are older than what the drive holds.
            const bool superseded = number < outputs->sent.load();
            int32_t code = kSuperseded;
            if (!superseded) {
                // Set before the transfer, so even a failed write supersedes the older ones. If
                // write 5 is waiting when stop 6 is put ahead of it, 6 goes out and sets sent to
                // 6; then 5 < 6, and write 5 ends as kSuperseded without touching the drive.
                outputs->sent = number;
                std::array<int32_t, 3> cells{words[0], words[1], words[2]};
                code = transfer(device, true, 0, table, word, 3, cells.data());
            }
            // Superseded, the newer words that went out are the drive's.
            if (leaving)
                devcom::leavingTransferDone(devcom::Leaving::DriveStop,
                                            superseded ? devcom::LeavingEnd::Answered : devcom::leavingEndOf(code), mark);
            return code;
        },
        std::move(done));
}

void DriveLink::readOutputs(OutputsRead done)
{
    // Shared by the job that fills it and the reply that reads it. The words are handed over on
    // failure too, so the callback has to look at the code first.
    auto words = std::make_shared<std::array<int32_t, 3>>();
    post(
        false,
        [words, table = m_outputTable, word = m_outputWord](const DevComPtr& device) {
            return transfer(device, false, 0, table, word, 3, words->data());
        },
        [words, done = std::move(done)](int32_t code) {
            if (done)
                done(code, *words);
        });
}

void DriveLink::writeRegisters(int first, const std::vector<int32_t>& cells, Done done)
{
    post(
        false,
        [cells, first, terminal = m_terminal](const DevComPtr& device) {
            // The device call takes a pointer to mutable cells, while the captured vector is const
            // inside this lambda.
            std::vector<int32_t> c = cells;
            return transfer(device, true, terminal, 0, first, static_cast<int>(c.size()), c.data());
        },
        std::move(done));
}

void DriveLink::read(Read done)
{
    auto reading = std::make_shared<DriveReading>();
    if (!m_station) {
        reading->inputsCode = ComErrNotSent;
        reading->registersCode = ComErrNotSent;
        if (done)
            done(*reading);
        return;
    }
    // Two jobs fill the same reading. This one has no callback; the second one's reply hands over
    // both results, which relies on plain posts running in the order they were made.
    post(
        false,
        [reading, table = m_inputTable, word = m_inputWord](const DevComPtr& device) {
            // Without the places of the input words only the registers are read.
            reading->inputsCode = table < 0 ? ComErrNo : transfer(device, false, 0, table, word, 3, reading->inputs.data());
            return reading->inputsCode;
        },
        {});
    post(
        false,
        [reading, terminal = m_terminal](const DevComPtr& device) {
            // Registers are addressed by terminal position with table 0, the process words above
            // by position 0 with their table.
            reading->registersCode = transfer(device, false, terminal, 0, 0, 10, reading->registers.data());
            return reading->registersCode;
        },
        [reading, done = std::move(done)](int32_t code) {
            (void)code;
            // The code is not lost: registersCode already holds it, next to inputsCode, so the
            // caller can judge the two halves separately.
            if (done)
                done(*reading);
        });
}

} // namespace tvk::termhw::stepper
