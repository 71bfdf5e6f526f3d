#pragma once
#include <cstdint>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tvk {

// Predefined hive handles, as callers pass them.
enum RegHive : uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

// Registry access. Key paths use backslashes; key paths and value names compare without regard to
// letter case. Writes return false when the value could not be stored.
class IRegAccess {
public:
    virtual ~IRegAccess() = default;
    // True when the value exists; value then holds it.
    virtual bool ReadRegString(uint32_t hive, const QString& key, const QString& name, QString& value) = 0;
    virtual bool WriteRegString(uint32_t hive, const QString& key, const QString& name, const QString& value) = 0;
    // Creates the key when it is missing and writes the value.
    virtual bool CreateRegString(uint32_t hive, const QString& key, const QString& name, const QString& value) = 0;
};

// Thread language (user-interface language): primary 7 German, 9 English; sub-language 1.
class ILanguageHelper {
public:
    virtual ~ILanguageHelper() = default;
    virtual int32_t GetThreadLanguage(int32_t& primary, int32_t& sub) = 0;
    virtual int32_t SetThreadLanguage(int32_t primary, int32_t sub) = 0;
};

} // namespace tvk
