#pragma once
// The component version report: the file versions of the program and of the component libraries
// that the system installs, kept as the XML file "ResourceReport.xml" in the folder "Report" beside
// the program, so that a service engineer can tell which build of each component is installed.
//
// The report has 33 rows. Rows 0 to 21 are the fixed list of deliverables; rows 22 to 32 keep the
// file names that the previous report lists in those rows. A file's version is read from the
// version record compiled into it (platform/version/ComponentVersion.h); a file without one, and a
// file that is missing, has "Keine Information".
//
// On this platform the program is the file "Tarvik" in the program's own folder and a library named
// X in the list is the file "libX.so" in the component folder. File names taken from a previous
// report must be plain names of files inside the component folder; any other name is dropped. The
// channel libraries are part of the platform library and report the records compiled into it.
#include <QList>
#include <QString>
#include <QStringList>

namespace tvk::app {

class ResourceReport {
public:
    static constexpr int kRows = 33;
    static constexpr int kFixedRows = 22;

    struct Row {
        QString fileName;
        QString version;
    };

    // Where the files lie.
    struct Folders {
        QString programFolder;     // the running program's folder (row 0)
        QString componentFolder;   // the component libraries (rows 1 to 32)
        // The running program's folder and the program's component folder.
        static Folders current();
    };

    // The version text of a file without version information.
    static QString noInformation();
    // The deliverables of rows 0 to 21, as the system names them ("Tarvik", "HvGfxSvr", ...).
    static const QStringList& deliverables();
    // The file name of a fixed row on this platform ("Tarvik", "libHvGfxSvr.so", ...).
    static QString fileNameOfRow(int row);
    // The report file: <writable program folder>/Report/ResourceReport.xml.
    static QString reportPath();

    // The two channel libraries (HvDcNelm, HvDcCOM) are built into the platform library: their
    // version is the record of that name there, when no file of their own is installed. Any other
    // deliverable: noInformation().
    static QString builtInVersion(const QString& deliverable);
    // The file's version "major.minor.build.revision", or noInformation().
    static QString fGetFileVersion(const QString& path);
    // True for a plain file name: not empty, not "." or "..", no separator, no control character,
    // no character the report file cannot hold (U+FFFE, U+FFFF, a lone surrogate).
    static bool isPlainFileName(const QString& name);
    // The 33 file names of a previous report's text, by row; rows the text does not fill, and rows
    // whose name is not a plain file name, are empty. A text that is not a report gives 33 empty
    // names. Characters no XML text may hold (written raw by an earlier version) cost only the
    // names that hold them.
    static QStringList VersionRefresh(const QString& text);
    // The report's text for the rows (without the line end that saving adds). Values are escaped.
    static QString XMLschreiben(const QList<Row>& rows);

    // The text of the report file. A missing file is created empty when its folder exists; the
    // empty text when it cannot be read.
    static QString readReport(const QString& path);
    // Writes text + CR LF to the file (replacing it), creating the folder when it is missing.
    // False with the reason when it cannot be written.
    static bool saveReport(const QString& path, const QString& text, QString* error = nullptr);

    // Rows 0 to 21 from the fixed list, rows 22 to 32 from the previous names (a plain name or
    // empty), and the version of every named row.
    static QList<Row> fFillVersionList(const QStringList& previousNames, const Folders& folders);
};

} // namespace tvk::app
