// The script windows' benchmark: the conversion of a terminal script of 250 and of 1,001 registers
// (the conversion's limit) in the conversion window, and the keys typed into its result; and the
// script dialogs' description of one word of 31,250 and of 125,000 characters chosen and shown. It
// prints the processor time of the window's thread per conversion, per key and per description
// shown (the best of five runs), which is what the window is held for. The window runs on the
// offscreen platform, in a home of its own (the settings of whoever runs it are not touched).
//
//   tarvik-scripts-bench [--keys N]      (default: 100 keys per run)
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <time.h>

#include "BenchSupport.h"
#include "app/tools/scripts/frmScript.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"

using namespace tvk;
using bench::fail;
using bench::out;

namespace {

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The best processor time of five runs of step, each after prepare.
double bestOfFive(const std::function<void()>& prepare, const std::function<void()>& step)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        prepare();
        const double start = threadMs();
        step();
        best = std::min(best, threadMs() - start);
    }
    return best;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray terminalScript(int registers)
{
    QByteArray text = "[Initialisierung]\r\n";
    for (int i = 1; i <= registers; ++i)
        text += "Init" + QByteArray::number(i) + "=" + QByteArray::number(i % 255) + ",0x" + QByteArray::number(i, 16) + "\r\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // A home of its own, and no screen needed.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const auto& [name, folder] : {std::pair{"HOME", QString()}, {"XDG_CONFIG_HOME", QStringLiteral("/.config")},
                                       {"XDG_DATA_HOME", QStringLiteral("/.local/share")},
                                       {"TARVIK_REGISTRY_ROOT", QStringLiteral("/.config/Tarvik/registry")},
                                       {"TARVIK_DATA_DIR", QStringLiteral("/.local/share/Tarvik")}})
        setenv(name, QFile::encodeName(home.path() + folder).constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-scripts-bench"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("keys"), QStringLiteral("Keys typed per run."), QStringLiteral("N"), QStringLiteral("100")});
    parser.process(app);
    const int keys = std::max(1, parser.value(QStringLiteral("keys")).toInt());

    QString open;
    tools::scripts::frmScript::setFileDialogHook([&open](bool save, const QString&) -> std::optional<QString> {
        return save ? std::nullopt : std::optional<QString>(open);
    });
    tools::scripts::frmScript conversion;
    conversion.resize(800, 600);
    conversion.show();
    auto* text = conversion.findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    if (!text)
        return fail(QStringLiteral("the conversion window has no text box"));
    out() << "Script conversion (terminal script), processor time of the window's thread, best of five:" << Qt::endl;
    for (const int registers : {250, 1001}) {
        open = home.filePath(QStringLiteral("r%1.tsi").arg(registers));
        if (!writeFile(open, terminalScript(registers)))
            return fail(QStringLiteral("cannot write ") + open);
        const double conversionMs = bestOfFive([] {}, [&] {
            conversion.cmdTSIOeffnen_Click();
            while (conversion.filling())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        });
        const double keysMs = bestOfFive(
            [&] {
                conversion.cmdTSIOeffnen_Click();
                while (conversion.filling())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                text->setTextCursor(QTextCursor(text->document()->findBlockByNumber(text->document()->blockCount() / 2)));
            },
            [&] {
                for (int i = 0; i < keys; ++i) {
                    QTest::keyClick(text, i % 2 ? Qt::Key_A : Qt::Key_Less);
                    QCoreApplication::processEvents();
                }
            });
        out() << QStringLiteral("  %1 registers: %2 ms per conversion, %3 ms per key\n")
                     .arg(registers, 4)
                     .arg(conversionMs, 0, 'f', 1)
                     .arg(keysMs / keys, 0, 'f', 3);
    }

    QString script;
    tools::scripts::ScriptDialogBase::setFileDialogHook(
        [&script](const QString&, const QString&, const QString&, const QStringList&) -> std::optional<QString> {
            return script.isEmpty() ? std::nullopt : std::optional<QString>(script);
        });
    tools::scripts::frmScriptInitCoupler dialog;
    dialog.show();
    auto* description = dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtDesc"));
    if (!description)
        return fail(QStringLiteral("the script dialog has no description"));
    out() << "Script-Init, a description of one word, chosen and shown:" << Qt::endl;
    for (const int length : {31250, 125000}) {
        script = home.filePath(QStringLiteral("word%1.xml").arg(length));
        if (!writeFile(script, "<Script><Desc>" + QByteArray(length, 'x') + "</Desc></Script>"))
            return fail(QStringLiteral("cannot write ") + script);
        const double ms = bestOfFive([] {}, [&] {
            dialog.cmdBrowse_Click();
            if (!QTest::qWaitFor([&dialog] { return !dialog.isLoading(); }, 60000))
                return;
            description->grab();
        });
        out() << QStringLiteral("  %1 characters: %2 ms per description\n").arg(length, 6).arg(ms, 0, 'f', 1);
    }
    out().flush();
    return 0;
}
