#pragma once
// The interfaces through which the automation suite's configuration host meets an extension of
// its project tree. The host itself is not part of this system: it creates the extension object,
// asks it for the ProgID of its page object, creates that and hands it the tree item of the
// device it configures. The tree item keeps the device's configuration as XML text.
#include <cstdint>
#include <QString>
#include <QVariant>

#include "interfaces/HResult.h"

namespace tvk {

// A tree item of the host's project.
class IGxSmTreeItem {
public:
    virtual ~IGxSmTreeItem() = default;
    // The item's configuration as XML text; recursive (1) includes its children.
    virtual int32_t ProduceXml(int32_t recursive, QString* xml) = 0;
    // Hands a changed XML text of the item back to the host, which applies it.
    virtual int32_t ConsumeXml(const QString& xml) = 0;
};

// The extension object the host creates first.
class IGxSmExtension {
public:
    virtual ~IGxSmExtension() = default;
    virtual int32_t Initialize(const QVariant& context) = 0;
    // The ProgID of the page object for the kind and variant (both 0; else E_INVALIDARG).
    virtual int32_t GetPageProgId(int32_t kind, int32_t variant, QString* progId) = 0;
    // 1 when the extension offers pages for the flag, else 0.
    virtual int32_t HasPages(int32_t flag, int32_t* answer) = 0;
};

class IGxSmExtension2 : public IGxSmExtension {};

// The page object the host creates by the ProgID the extension object named.
class IGxSmExtensionPP {
public:
    virtual ~IGxSmExtensionPP() = default;
    virtual int32_t SetContext(const QVariant& a, const QVariant& b, const QVariant& c) = 0;
    virtual int32_t Activate(const QVariant& a) = 0;
    // The caption of the host's tab that holds the pages.
    virtual int32_t GetTitle(QString* title) = 0;
    // Builds the pages for the tree item (the second argument; the others are the host's own).
    virtual int32_t CreatePages(const QVariant& parent, IGxSmTreeItem* item, const QVariant& a, const QVariant& b,
                                const QVariant& c, const QVariant& d) = 0;
    virtual int32_t Deactivate(const QVariant& a) = 0;
};

class IGxSmExtensionPP2 : public IGxSmExtensionPP {};
class IGxSmExtensionPP3 : public IGxSmExtensionPP2 {};

} // namespace tvk
