#pragma once
// The analog input views of one pattern: feature boxes showing bits of R32, two limits R35 and R36
// enabled by their boxes and, on some types, the input filter R37 chosen from a list and enabled by
// its box. The types differ only by their table: which boxes they have (and on which bits), which
// box is read-only, the caption of the feature frame, the register window and the filter list.
#include <vector>

#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class ComboCode;

struct FeatureBox {
    int index;
    int bit;
    const char* german;
    int englishId;          // 0: the German caption stays
    bool readOnly = false;  // shown, never changed by the user
};

struct FeatureLimitTable {
    int count;                        // registers from R32
    const char* frameCaption;         // of Frame(1)
    std::vector<FeatureBox> boxes;    // top to bottom
    int limit1Box;
    int limit2Box;
    int filterBox;                    // -1: no filter list
    const char* hideFilterBoxFor;     // device names beginning so hide the filter box (nullptr: none)
};

class FeatureLimitView : public TermViewBase {
    Q_OBJECT
public:
    const FeatureLimitTable& table() const { return m_table; }

protected:
    FeatureLimitView(const FeatureLimitTable& table, QWidget* parent);

    TVK_REGISTER_VIEW_STEPS;

private:
    void chkFeature_Click();
    std::vector<BoxBit> boxBits() const;

    const FeatureLimitTable& m_table;
    ComboCode* m_filter = nullptr;
};

// The four types of the feature-register pattern with a limit and filter layout of their own.
class clsQT3552 : public FeatureLimitView {
    Q_OBJECT
public:
    explicit clsQT3552(QWidget* parent = nullptr);
};
class clsQT3582 : public FeatureLimitView {
    Q_OBJECT
public:
    explicit clsQT3582(QWidget* parent = nullptr);
};
class clsQT3524 : public FeatureLimitView {
    Q_OBJECT
public:
    explicit clsQT3524(QWidget* parent = nullptr);
};
class clsQT3514 : public FeatureLimitView {
    Q_OBJECT
public:
    explicit clsQT3514(QWidget* parent = nullptr);
};
// The analog input QT3852: six boxes on bits 0 to 3, 9 and 10, limits R35 and R36, no filter.
class clsQT3852 : public FeatureLimitView {
    Q_OBJECT
public:
    explicit clsQT3852(QWidget* parent = nullptr);
};

} // namespace tvk::term
