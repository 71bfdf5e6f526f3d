// XML register scripts: any file, run as a coupler script and as a terminal script on a simulated
// station, ends with a result, a script with an entry that cannot be written writes nothing, and a
// stopped terminal run leaves no code word behind.
#include "app/tools/scripts/modScript.h"
#include "interfaces/DeviceFamily.h"
#include "platform/xml/Xml.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tvk::tools::scripts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvk::xml::Document doc;
    if (!doc.loadXML(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    QString error;
    // Built afresh for each input, so registers set by one script cannot affect the next.
    // Ownership is shared because the device object takes the station too, while the code word
    // check at the end still reads it.
    std::shared_ptr<tvk::sim::Station> station(
        tvk::sim::Station::fromXml(QStringLiteral("<Station name=\"f\"><Coupler type=\"3880\"/><Terminal word=\"0x8401\"/>"
                                                  "<Terminal type=\"4552\" channels=\"2\"/></Station>"),
                                   &error)
            .release());
    if (!station)
        std::abort();
    station->setWriteProtected(false);
    auto dev = std::make_shared<tvk::sim::SimDeviceObj>(station);
    const tvk::xml::Node script = scriptElement(doc);
    QString log;
    // The length is tested before appending, so the log stops growing once it holds 1,048,576
    // characters, though the last text added may carry it past that.
    const LogSink sink = [&log](const QString& t) {
        if (log.size() < (1 << 20))
            log += t;
    };
    auto nothingWritten = [&dev](const char* kind) {
        if (!dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) {
            std::fprintf(stderr, "a %s script with an entry that cannot be written wrote a register\n", kind);
            std::abort();
        }
    };
    // The check's answer is kept and the script is run regardless: the run itself has to refuse a
    // script that failed the check.
    const bool couplerWritable = fCheckCouplerScript(script, sink);
    fRunCouplerScript(script, dev.get(), sink);
    if (!couplerWritable)
        nothingWritten("coupler");
    TypeList types{};
    tvk::ignoreResult(readTypeList(dev.get(), types), "a list not read stays empty; the run goes on as the program's would");
    TerminalRun run;
    run.firstPosition = 1;
    run.lastPosition = 2;
    run.codeWord = tvk::family::kTerminalCodeWord;
    const bool terminalWritable = fCheckTerminalScript(script, sink);
    // Forgets the coupler run's calls; otherwise a register it rightly wrote would be blamed on a
    // terminal script that must write nothing.
    dev->clearCalls();
    fScriptInitTerminal(script, dev.get(), types, run, sink);
    if (!terminalWritable)
        nothingWritten("terminal");
    for (int c = 0; c < 2; ++c) {
        // Starts at 1 so that only a value really read as 0 passes.
        uint16_t v = 1;
        if (!station->peek(2, c, tvk::family::kRegCodeWord, v) || v != 0) {
            std::fprintf(stderr, "a code word stayed in R31 of channel %d\n", c);
            std::abort();
        }
    }
    return 0;
}
