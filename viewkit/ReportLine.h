#pragma once
// One line about something that went wrong where no one else reports it (a hosted view whose
// RefreshData failed, a malformed parameter text). The shell points the sink at its report box;
// until then, and whenever no sink is set, lines go to stderr.
#include <functional>
#include <QString>
#include <QStringList>

namespace tvk {

using ReportSink = std::function<void(const QString& line)>;

// Passes one line (without line end) to the sink.
void reportLine(const QString& line);

// Sets the sink (an empty one restores stderr) and returns the previous one.
ReportSink setReportSink(ReportSink sink);

// For tests: collects the lines of its scope and puts the previous sink back at the end.
class ScopedReportCapture {
public:
    ScopedReportCapture();
    ~ScopedReportCapture();
    ScopedReportCapture(const ScopedReportCapture&) = delete;
    ScopedReportCapture& operator=(const ScopedReportCapture&) = delete;
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
    ReportSink m_previous;
};

} // namespace tvk
