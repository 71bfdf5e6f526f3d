#include "app/tools/ToolControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/shell/MainWindowOps.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/modLogger.h"
#include "app/shell/modStartup.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/ControlNames.h"
#include "platform/registry/RegAccess.h"

namespace tvk::tools {

namespace {

MappingFunction g_mapping = nullptr;

} // namespace

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* l = forms::makeControl<QLabel>(parent, name, left, top, width, height);
    l->setText(text);
    return l;
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* c = forms::makeControl<QCheckBox>(parent, name, left, top, width, height);
    c->setText(text);
    return c;
}

QRadioButton* makeRadio(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height)
{
    auto* r = forms::makeControl<QRadioButton>(parent, name, left, top, width, height);
    r->setText(text);
    return r;
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& title, int left, int top, int width,
                     int height)
{
    auto* f = forms::makeControl<QGroupBox>(parent, name, left, top, width, height);
    f->setTitle(title);
    return f;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height)
{
    auto* b = forms::makeControl<QPushButton>(parent, name, left, top, width, height);
    b->setText(text);
    return b;
}

void selectOption(const std::map<int, QRadioButton*>& options, int index)
{
    const auto it = options.find(index);
    if (it != options.end()) {
        it->second->setChecked(true);
        return;
    }
    for (const auto& [i, radio] : options) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

int selectedOption(const std::map<int, QRadioButton*>& options)
{
    for (const auto& [i, radio] : options) {
        if (radio->isChecked())
            return i;
    }
    return -1;
}

MappingFunction setMappingFunction(MappingFunction f)
{
    const MappingFunction previous = g_mapping;
    g_mapping = f;
    return previous;
}

void recomputeMapping()
{
    if (g_mapping) {
        g_mapping();
        return;
    }
    if (!com::ComponentRegistry::instance().isRegistered(QString::fromLatin1(app::OnlineHandler::kMappingServer))) {
        app::modLogger::writeLog(app::OnlineHandler::mappingServerMissingText(LanguageHelper::current() != 9)
                                 + QStringLiteral("\r"));
        return;
    }
    if (auto* ops = dynamic_cast<app::MainWindowOps*>(app::modStartup::gfrmMain()))
        ops->fCalculateMapping();
}

} // namespace tvk::tools
