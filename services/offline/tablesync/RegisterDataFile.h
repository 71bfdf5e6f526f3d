#pragma once
// The register data file: a saved station as an XML document with the root RegisterDataInfo.
//
//   <RegisterDataInfo Version="1"><Station>
//     <DeviceTypes><Table Length="n" Number="9"><Registers Offset="0">3880, 33793, ...</Registers></Table></DeviceTypes>
//     <CouplerType><Table Length="248"><Registers Offset="245">0, 1, 0</Registers></Table></CouplerType>
//     <Devices><Device Name=".." Pos="0" Type="3880"><Tables><Table Name=".." Length=".." Number=".">
//       <Registers Offset="k">v, v, ...</Registers> ...
//
// Every maximal run of set cells below a table's Length is one Registers element. All numbers are
// decimal. The reader checks the document step by step and says what it refused.
#include <functional>
#include <optional>
#include <QString>

#include "platform/xml/Xml.h"
#include "services/offline/tablesync/SavedStation.h"
#include "services/offline/tablesync/SyncResult.h"

namespace tvk::offline::sync {

class RegisterDataFile {
public:
    // The document text of a saved station (no declaration, no indentation).
    static QString toText(const SavedStation& station);
    // Writes the file; false with the message for the box.
    static bool write(const SavedStation& station, const QString& path, QString* message);

    // Asked when the file has no CouplerType: the coupler-type record to go on with (the online
    // coupler's, once the user agrees), or nothing to end the reading without a message. So a
    // station read always has its coupler type and writes back as a file that reads again.
    using CouplerTypeQuestion = std::function<std::optional<RegisterTable>()>;

    enum class Outcome { Ok, Failed, Declined };
    struct Reading {
        Outcome outcome = Outcome::Failed;
        QString message;           // why it failed (without the file name)
        bool noCouplerType = false;
    };
    // The most tables a device of a file may hold: one for each table number (0..127).
    static constexpr int kMaxTables = 128;
    // The longest name of a device or a table a file may give. The names the program writes are
    // those of the station tree and of the device descriptions, a few dozen characters; a name is
    // shown in the log, the trees and the boxes, which lay it out on the window's thread in time
    // that grows faster than the name (a name of 24 MB held the window for minutes).
    static constexpr int kMaxName = 1024;

    // Reads a file, the bytes of a file (decoded as the file declares) or a document text into
    // station (emptied first). On failure station is empty again.
    static Reading read(const QString& path, SavedStation& station, const CouplerTypeQuestion& ask);
    static Reading fromBytes(const QByteArray& bytes, SavedStation& station, const CouplerTypeQuestion& ask);
    static Reading fromText(const QString& text, SavedStation& station, const CouplerTypeQuestion& ask);

private:
    static Reading fromDocument(const xml::Document* doc, SavedStation& station, const CouplerTypeQuestion& ask);

public:
    // The Table codec of Devices, DeviceTypes and CouplerType.
    static void writeTable(xml::Node parent, const RegisterTable& table);
    static Result readTable(const xml::Node& element, RegisterTable& table);

    // "0, 512, 17": the values of cells first..first+count-1.
    static QString valuesText(const RegisterTable& table, int first, int count);
};

} // namespace tvk::offline::sync
