#pragma once
// Editing the document's terminal description catalogue where it touches the configuration:
// a description that terminals use is not deleted, and deleting one that is free is confirmed.
#include <functional>
#include <QString>

namespace tvk::mapping {

class IoConfigDoc;
class TermDesc;

// The number of the document's terminals whose description this is.
int terminalsUsing(IoConfigDoc& doc, const TermDesc* desc);

enum class DeleteOutcome { Deleted, InUse, Cancelled, NotFound };
// Deletes the description when no terminal uses it and confirm (given the question) agrees;
// message says why it was not.
DeleteOutcome deleteDescription(IoConfigDoc& doc, const TermDesc* desc,
                                const std::function<bool(const QString& question)>& confirm, QString* message);

} // namespace tvk::mapping
