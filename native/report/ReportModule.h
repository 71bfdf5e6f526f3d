#pragma once
// The report server's module state and its texts (one English and one German text per id).
#include <QString>

#include "native/support/NativeModule.h"
#include "interfaces/Language.h"

namespace tvk::native {

NativeModule& reportModule();

enum ReportText {
    kTxtPos = 0, kTxtType, kTxtChannel, kTxtIAddress, kTxtBitsize, kTxtOAddress, kTxtFilter, kTxtMappingReport,
    kTxtPrint, kTxtExportAs, kTxtExportOptions, kTxtInsertRouting, kTxtFormat, kTxtTotal, kTxtExportFailed,
    kTxtPartsList, kTxtItems,
};

// The item data of a report row that holds the number of its icon.
inline constexpr int kIconRole = Qt::UserRole + 1;

// language: 1 German, 0 English.
QString reportText(int id, int language);
// 1 for the LanguageId 7, else 0.
inline int reportLanguage(int languageId) { return lang::isGerman(languageId) ? 1 : 0; }

// What every report view's RefreshData starts with: the log folder, the UserData text and the
// language (0 until it is read). false with the message to show.
bool beginReportRefresh(const QVariant& userData, int& language, QString& message);

} // namespace tvk::native
