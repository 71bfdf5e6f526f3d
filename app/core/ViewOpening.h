#pragma once
// What a double click (or Enter) on a tree node opens, decided from the node's view record, and
// the program's own windows behind the internal view names.
#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

namespace tvk::app {

// The decision for one node.
struct ViewOpenPlan {
    enum class Kind {
        Nothing,    // no view: an empty ProgID, or an internal view without UserData
        Internal,   // one of the program's own windows, by its internal name
        Document,   // a view control by ProgID, hosted in a document window
    };
    Kind kind = Kind::Nothing;
    QString progId;   // the internal name or the ProgID ("TvkCommon.Table" reads as "TableView")
    QString params;   // the full Params text handed to the view
};

class ViewOpening {
public:
    // The five internal view names, exact and case-sensitive.
    static const QStringList& internalNames();
    static bool isInternalName(const QString& name);

    // viewProgId and userData are the record's; companyId and languageId (7 or 9) those of the
    // settings object; monitoring the check mark of "Online Monitoring" (display mode 1).
    static ViewOpenPlan plan(const QString& viewProgId, const QString& userData, int companyId,
                             int languageId, bool monitoring);
};

// The program's own windows behind the internal view names. A window registered here is created
// for its name; a name without a window opens the placeholder view in a document window. The
// created widget must implement the view contract (IView).
class InternalViews {
public:
    using Factory = std::function<QWidget*()>;

    // False when the name is not an internal view name. A second registration replaces the first.
    static bool registerWindow(const QString& name, Factory factory);
    static void unregisterWindow(const QString& name);
    // The factory of a name, or an empty function.
    static Factory factory(const QString& name);
};

} // namespace tvk::app
