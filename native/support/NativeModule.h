#pragma once
// What every native server module carries once: its name (message-box captions), its log and the
// owner of its message boxes. Each server keeps one instance of its own (no state is shared
// between the servers through this library).
#include <array>
#include <span>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "native/support/log/ModuleLog.h"
#include "platform/xml/Xml.h"

namespace tvk::native {

class NativeModule {
public:
    // name: "HvConfigTerm", "HvReportSrv", ...; the log file is "<name>.log" in the Report folder.
    explicit NativeModule(const QString& name, bool writeLogFile = true);

    const QString& name() const { return m_name; }
    LOG_CReport& log() { return m_log; }

    // Registers the owner of the message boxes (false, owner unchanged, for no window).
    bool SetMsgBoxOwner(QWidget* owner);
    QWidget* msgBoxOwner() const { return m_owner; }

    // Captioned "<module>: Error", "<module>: Warning", "<module>: Info".
    void MsgBoxError(const QString& text) const;
    void MsgBoxWarning(const QString& text) const;
    void MsgBoxInfo(const QString& text) const;

private:
    QString m_name;
    LOG_CReport m_log;
    QPointer<QWidget> m_owner;
};

// The UserData text of a RefreshData call, loaded as XML.
class CUserDataXml {
public:
    // 0 on success; -1 with the message "No UserData", "UserData: Create XML failed" or
    // "Invalid UserData".
    int Load(const QVariant& userData, QString& message);
    const xml::Document& document() const { return m_doc; }
    xml::Node root() const { return m_root; }

private:
    xml::Document m_doc;
    xml::Node m_root;
};

// The device node handed by the host and its document.
struct CastResult {
    int status = 0;       // 0 success, -32768 failure
    QString message;
    xml::Document document;
};
CastResult CastDeviceNode(const xml::Node& node, LOG_CReport& log);

// A text of a server's string table of English and German pairs (language 1: German). Ids 0 to 5
// are the column captions that the servers' process-data lists share ("Pos", "Type", "Channel",
// "I-Address", "Bitsize", "O-Address"); the server's own table holds the texts from id 6 on.
// Empty for an id beyond them.
inline constexpr int kSharedColumnTexts = 6;
QString moduleText(std::span<const std::array<const char*, 2>> ownTexts, int id, int language);

// "/Params/LanguageId" as decimal digits; 0 when missing or not a number.
int ReadLanguageId(const CUserDataXml& userData);

} // namespace tvk::native
