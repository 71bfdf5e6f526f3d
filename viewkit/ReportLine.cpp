/*
 * Sends each reported line to one process-wide sink, or to stderr while that sink is empty; a
 * capture swaps in its own sink and restores the former one when destroyed, so nested captures
 * must end in reverse order.
 */
#include "viewkit/ReportLine.h"

#include <QStringList>
#include <QTextStream>

namespace tvk {

namespace {
ReportSink& sink()
{
    static ReportSink s;
    return s;
}
} // namespace

void reportLine(const QString& line)
{
    if (const ReportSink& s = sink()) {
        s(line);
        return;
    }
    QTextStream err(stderr);
    err << line << Qt::endl;
}

ReportSink setReportSink(ReportSink s)
{
    ReportSink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

ScopedReportCapture::ScopedReportCapture()
{
    m_previous = setReportSink([this](const QString& line) { m_lines.append(line); });
}

ScopedReportCapture::~ScopedReportCapture()
{
    setReportSink(std::move(m_previous));
}

} // namespace tvk
