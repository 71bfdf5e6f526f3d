#pragma once
// The program's settings object: selected channel, access level, language, resource folders and
// the key of the common registry values. One instance, created on first use; the main window
// listens to its two signals.
#include <cstdint>
#include <QObject>
#include <QString>

namespace tvk::app {

class clsCommon : public QObject {
    Q_OBJECT
public:
    // The program's instance; the first call creates it, which loads the language from the registry.
    static clsCommon& instance();
    static bool exists();
    // Ends the instance (it stores the language once more); the next use creates a new one.
    static void release();

    ~clsCommon() override;

    // Selected channel: 0 serial, 1 device access, 2 panel link, 3 device access (older dialog).
    // Setting it always raises ChangedDevChannel, also with the value it already holds.
    int32_t devChannel() const { return m_devChannel; }
    void setDevChannel(int32_t channel);

    bool CheckCurrentYBus() const { return m_checkCurrentYBus; }
    void setCheckCurrentYBus(bool check) { m_checkCurrentYBus = check; }

    // 1 developer, 2 production, 0 for any other registry text.
    int32_t AccessLevel() const { return m_accessLevel; }
    void setAccessLevel(int32_t level) { m_accessLevel = level; }

    int32_t CompanyID() const { return 0; }
    QString CompanyRegKey() const { return m_companyRegKey; }
    QString CompanyName() const { return m_companyName; }

    // 0 German, 1 English. Setting it sets the thread language (7 or 9; no call for other values),
    // raises ChangedLanguage and stores the value as "Language".
    int16_t LanguageType() const { return m_languageType; }
    void setLanguageType(int16_t language);
    // 7 German when LanguageType is 0, else 9 English.
    int32_t ThreadLocale() const { return m_languageType != 0 ? 9 : 7; }

    QString PathFolderResCommon() const { return m_pathResCommon; }
    void setPathFolderResCommon(const QString& path) { m_pathResCommon = path; }
    QString PathFolderResFirmware() const { return m_pathResFirmware; }
    void setPathFolderResFirmware(const QString& path) { m_pathResFirmware = path; }

    // The text a language is stored as: its number, filled to two characters with a blank ("0 ").
    static QString languageText(int language);
    // The number at the start of a text, blanks before it skipped ("1 " gives 1, "x" gives 0).
    static int32_t leadingNumber(const QString& text);

signals:
    void ChangedLanguage(int32_t language);
    void ChangedDevChannel(int32_t channel);

private:
    clsCommon();
    void fLoadLanguage();
    void fSaveLanguage();

    bool m_checkCurrentYBus = false;
    QString m_companyRegKey;
    QString m_companyName;
    QString m_pathResCommon;
    QString m_pathResFirmware;
    int32_t m_accessLevel = 0;
    int16_t m_languageType = 0;
    int32_t m_devChannel = 0;
};

} // namespace tvk::app
