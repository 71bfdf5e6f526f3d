// The scene file of the station graphics: any text is loaded or refused with its messages; the
// pictures it names are looked up below the shipped graph folder and never outside it; every
// composite that loaded answers its hit tests and extent.
#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QString>

#include "native/gfx/scene/SceneItems.h"
#include "native/gfx/scene/SceneLoader.h"
#include "platform/forms/MsgBox.h"

using namespace tvk::native;
using namespace tvk::native::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = qEnvironmentVariable("TARVIK_SOURCE_DIR") + QStringLiteral("/resources/files/Resource/Graph/gfx/");
    static tvk::forms::ScopedMsgBoxAnswer quiet;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    SceneLoader loader(module, QStringLiteral("Station Graph"));
    loader.loadText(text, folder, scene);
    for (const auto& s : scene.surfaces)
        if (!s->file.startsWith(folder))
            std::abort();
    for (const auto& k : scene.composites) {
        Footprint footprint;
        k->AddFootprint(footprint, 0, 0);
        CGfxFragment* item = nullptr;
        k->HoverTest(k->rect.left, k->rect.top);
        k->ClickTest(k->rect.left, k->rect.top, &item);
    }
    return 0;
}
