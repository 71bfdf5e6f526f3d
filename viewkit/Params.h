#pragma once
// The parameter text that the shell hands a view as UserData: a one-line XML text
//   <?xml version="1.0" ?><Params><CompanyId>c</CompanyId><LanguageId>l</LanguageId>
//   <UserData>u</UserData><DisplayMode>d</DisplayMode></Params>
// with decimal values; a short form without DisplayMode (UserData "0") for the coupler's service
// functions and a graphics form <Params><DisplayMode>d</DisplayMode></Params> for the station
// graphics.
#include <cstdint>
#include <QString>
#include <QVariant>

namespace tvk {

namespace xml {
class Document;
}

class Params {
public:
    static constexpr int32_t kDefaultLanguageId = 7;

    int32_t CompanyId = 0;
    int32_t LanguageId = kDefaultLanguageId;   // 7 German, 9 English
    QString UserData;                          // the view record's text, the empty text included
    int32_t DisplayMode = 0;                   // 1 with online monitoring, else 0

    // The full form, for a view opened from the tree.
    QString fullText() const;
    // The short form: without DisplayMode and with UserData "0".
    QString shortText() const;
    // The station graphics form.
    static QString graphicsText(int32_t displayMode);

    // What parse found. A missing element or a malformed text leaves its field at the default
    // (CompanyId 0, LanguageId 7, UserData empty, DisplayMode 0).
    struct Reading;
    static Reading parse(const QVariant& userData);
};

// The whole number at path (such as "Params/LanguageId") of a Params text loaded into params;
// throws std::runtime_error naming the path when the element is missing or holds no number.
int32_t requiredParamsNumber(const xml::Document& params, const char* path);

struct Params::Reading {
    Params params;
    bool ok = true;            // false: not a Params text, or an element that is no number
    QString error;             // why not ok
    bool hasCompanyId = false;
    bool hasLanguageId = false;
    bool hasUserData = false;
    bool hasDisplayMode = false;
};

} // namespace tvk
