#pragma once
// The view of the analog output terminals: six bits of R32, the user offset R33, the user gain R34
// and the user activation value R35. The offset and gain fields are enabled while user scaling is
// ticked, the value field while the user activation value is. Some types lack one feature: the
// view hides its box and writes its bit back as read.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class clsQT4552 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT4552(QWidget* parent = nullptr);

    // The box a type lacks, by the first six characters of its device name: 4 for QT4582, QT4502
    // and QT4592 ("Betragsbildung"), 3 for QT4882 and QT4892 ("Betrags-Vorzeichen Darstellung"),
    // -1 for every other type.
    static int boxHiddenFor(const QString& deviceName);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    void EnableUserFields();
    void chkFeature_Click(int index);

    QString m_offsetName;
    QString m_gainName;
};

} // namespace tvk::term
