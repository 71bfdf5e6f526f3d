#pragma once
// Reads the scene file "xml/gfx.xml" of the graph folder into a Scene: syntax of every element and
// attribute, references resolved in file order, the pictures loaded with magenta as their
// transparent colour. Faults are reported with the module's log and, all of one load together, in
// one box, in the words the station graphics have always named them with.
//
// The pictures of one load share one budget of drawing work and pixels (PictureBudget): a picture
// past it fails its surface, and with it the scene, with the reason in the load's box.
//
// A picture file named by many surfaces is read and keyed once a load, and a composite may name
// composites only up to kMaxCompositeItems items and kMaxCompositeDepth levels in all, so that the
// work of a load and of the pictures cloned from the scene grows with the file.
#include <QHash>
#include <QImage>
#include <QString>

#include "native/gfx/scene/PictureBudget.h"
#include "native/gfx/scene/SceneDefs.h"
#include "platform/forms/MsgBox.h"
#include "native/support/NativeModule.h"

namespace tvk::native::gfx {

class SceneLoader {
public:
    // caption: of the version boxes ("Station Graph").
    SceneLoader(NativeModule& module, QString caption) : m_module(module), m_caption(std::move(caption)) {}

    // Loads graphFolder + "xml/gfx.xml"; false when the scene cannot be used.
    bool load(const QString& graphFolder, Scene& scene);
    // The same from a text (the fuzz target and tests); pictures are looked up below graphFolder.
    bool loadText(const QString& text, const QString& graphFolder, Scene& scene);

    // "1.0.x.y": four 16-bit decimal parts joined by exactly three dots. -1 malformed, 0 not
    // compatible, 1 compatible.
    static int checkVersion(const QString& text);
    // Attribute syntaxes; false when the text does not scan.
    static bool parseRect(const QString& text, Rect& out);
    static bool parseUnsignedPos(const QString& text, int& x, int& y);
    static bool parseKompositumPos(const QString& text, int& x, int& y);

    // magenta (0xFF00FF) made transparent.
    static QImage keyed(const QImage& picture);

    // The most items a composite that names composites holds with them (each as often as it is
    // named), and how deep composites may name composites.
    static constexpr size_t kMaxCompositeItems = 4096;
    static constexpr int kMaxCompositeDepth = 32;

private:
    bool walk(const xml::Node& root, Scene& scene);
    bool readModeDef(const xml::Node& n, Scene& scene);
    bool readSurfaceDef(const xml::Node& n, Scene& scene);
    bool readAnimatorDef(const xml::Node& n, Scene& scene);
    bool readSpriteDef(const xml::Node& n, Scene& scene);
    bool readKompositumDef(const xml::Node& n, Scene& scene);
    bool createSurface(const xml::Node& n, Scene& scene);
    bool initGraphics(CGfxSurfaceMode& s);
    bool initMetafileGraphics(CGfxSurfaceMode& s);
    bool loadMetafile(const QString& file, QImage& picture, QString& why);
    // A message of the load, shown with the others of the load in one box when it ends.
    void info(const QString& text);
    void error(const QString& text);
    void note(const QString& text, const QString& caption, forms::MsgBox::Icon icon);
    void showNotes();
    bool initBitmapGraphics(CGfxSurfaceMode& s);
    // A picture refused for want of the scene's budget is told in the load's box.
    void noteBudget(const QString& file, const QString& why);

    NativeModule& m_module;
    QString m_caption;
    QString m_folder;
    uint32_t m_maxMetafileBytes = 0;   // read from the settings at the first metafile
    struct DrawnMetafile {
        QImage picture;   // null when the file failed
        QString why;
    };
    QHash<QString, DrawnMetafile> m_metafiles;   // the pictures of this load, by file
    QHash<QString, QImage> m_bitmaps;             // the keyed bitmaps of this load, by file
    QString m_path;                                // the scene file, for the messages
    PictureBudget m_budget;                        // what the pictures of this load may take
    struct Note {
        QString text;
        QString caption;
        forms::MsgBox::Icon icon;
        int times = 1;
    };
    std::vector<Note> m_notes;
};

} // namespace tvk::native::gfx
