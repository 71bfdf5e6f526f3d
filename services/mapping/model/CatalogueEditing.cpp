#include "services/mapping/model/CatalogueEditing.h"

#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TermDef.h"

namespace tvk::mapping {

int terminalsUsing(IoConfigDoc& doc, const TermDesc* desc)
{
    int count = 0;
    doc.terminalIds().forEach([&](int, TreeItem* item) {
        if (const auto* term = dynamic_cast<const TermDef*>(item); term && term->description == desc)
            ++count;
    });
    return count;
}

DeleteOutcome deleteDescription(IoConfigDoc& doc, const TermDesc* desc,
                                const std::function<bool(const QString&)>& confirm, QString* message)
{
    auto say = [message](const QString& text) {
        if (message)
            *message = text;
    };
    const auto& list = doc.catalogue().terminals();
    if (!desc || std::none_of(list.begin(), list.end(), [desc](const auto& d) { return d.get() == desc; })) {
        say(QStringLiteral("The description is not in the catalogue."));
        return DeleteOutcome::NotFound;
    }
    const QString label = QStringLiteral("%1 (%2)").arg(desc->abbreviation, desc->names.value(0));
    if (const int used = terminalsUsing(doc, desc); used > 0) {
        say(QStringLiteral("%1 is used by %2 terminal(s) of the configuration and cannot be deleted.").arg(label).arg(used));
        return DeleteOutcome::InUse;
    }
    if (confirm && !confirm(QStringLiteral("Delete the terminal description %1?").arg(label))) {
        say(QString());
        return DeleteOutcome::Cancelled;
    }
    doc.catalogue().remove(desc);
    say(QString());
    return DeleteOutcome::Deleted;
}

} // namespace tvk::mapping
