#include "views/plcvars/rules/DeclarationFile.h"

#include <QStringEncoder>

#include "platform/files/WholeFile.h"

namespace tvk::plcvars {

namespace {

QByteArray windows1252(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    if (!encoder.isValid())   // a Qt without the code page: Latin-1 agrees on every letter of the texts
        return text.toLatin1();
    QByteArray whole = encoder(text);
    if (!encoder.hasError())
        return whole;
    // Character by character, so that each one the code page lacks becomes "?".
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder one("windows-1252");
        const QByteArray bytes = one(text.mid(i, n));
        out += one.hasError() || bytes.isEmpty() ? QByteArray("?") : bytes;
        i += n - 1;
    }
    return out;
}

} // namespace

QByteArray declarationFileBytes(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return windows1252(lines + QLatin1String("\r\n"));
}

bool writeDeclarationFile(const QString& path, const QString& text, QString* error)
{
    return files::writeWholeFile(path, declarationFileBytes(text), error);
}

} // namespace tvk::plcvars
