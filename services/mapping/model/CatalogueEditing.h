#pragma once
// Editing the document's terminal description catalogue where it touches the configuration:
// a description that terminals use is not deleted, and deleting one that is free is confirmed.
#include <functional>
#include <QString>

namespace tvk::mapping {

class IoConfigDoc;
class TermDesc;
class TermDescriptions;
struct ChannelDesc;

// The number of the document's terminals whose description this is.
int terminalsUsing(IoConfigDoc& doc, const TermDesc* desc);

enum class DeleteOutcome { Deleted, InUse, Cancelled, NotFound };
// Deletes the description when no terminal uses it and confirm (given the question) agrees;
// message says why it was not.
DeleteOutcome deleteDescription(IoConfigDoc& doc, const TermDesc* desc,
                                const std::function<bool(const QString& question)>& confirm, QString* message);

// The picture a description of a group shows.
int pictureForGroup(int group);

// What the description dialog stores, and its checks: a type word another description has, a
// type number 0 or a sub-type outside 0..127 keep the dialog open with the message.
struct DescriptionFields {
    QString name;   // in the language edited
    int language = 0;
    QString abbreviation;
    uint32_t typeNumber = 0;
    int subType = 0;
    bool bitTerm = false;
    int channelCount = 0;
    int group = -1;   // -1: none selected (unchanged)
};
QString checkDescriptionFields(const TermDescriptions& catalogue, const TermDesc& desc, const DescriptionFields& f);
void storeDescriptionFields(TermDesc& desc, const DescriptionFields& f);

// The list position before the first description whose abbreviation is greater; -1 when one met
// on the way has the same abbreviation and (unless anyGroup) the same group. except is skipped.
int insertPosition(const TermDescriptions& catalogue, const TermDesc& desc, bool anyGroup, const TermDesc* except = nullptr);

// New and Copy: the description goes in abbreviation order; refused (message, none) when its
// abbreviation is taken in its group.
TermDesc* insertNewDescription(TermDescriptions& catalogue, std::unique_ptr<TermDesc> desc, QString* message);
// After an edit: moves the description to its abbreviation's place and its type word's map entry;
// false (message) when its abbreviation is taken in its group, which leaves it where it was.
bool reinsertEditedDescription(TermDescriptions& catalogue, TermDesc* desc, uint32_t oldTypeWord, QString* message);
// Import of a ".gtd" file: refused when the abbreviation exists in any group.
TermDesc* importDescriptionFile(TermDescriptions& catalogue, const QString& path, QString* message);

// The channel dialog's variable count: new variables "Var n" (n the count before each) at the
// end, or variables removed from the end.
void setVariableCount(ChannelDesc& channel, int count);

} // namespace tvk::mapping
