/*
 * Reads a gfx XML description into a Scene of modes, surfaces, animators, sprites and composites,
 * and decodes the bitmaps and metafiles it names on the way. load and loadText reset the per-load
 * picture caches and the pixel budget, then pass the root element to walk, which hands each
 * definition block to its reader in document order. References are looked up in the scene as they
 * are met, so a definition must stand before whatever names it. Problems with single elements are
 * gathered as notes and shown together once the scan ends. The id lookups of Scene and
 * CGfxSurfaceMode serve these readers too.
 */
#include "native/gfx/scene/SceneLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include "native/gfx/scene/BmpFile.h"
#include "native/gfx/scene/EmfPicture.h"
#include "native/gfx/scene/SceneItems.h"
#include "platform/files/BoundedRead.h"
#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"

namespace tvk::native::gfx {

namespace {

// A comment or a processing instruction: a note for the reader of the file, which holds no part
// of the scene wherever it stands among the elements.
bool isNote(const xml::Node& node)
{
    return node.type() == xml::NodeType::Comment || node.type() == xml::NodeType::ProcessingInstruction;
}

// The largest bitmap of a scene read: the surface bounds allow 16 M pixels of four bytes.
constexpr qint64 kMaxBitmapBytes = 64 * files::kMiB + 1024;

const QString kId = QStringLiteral("id");

// Reads a leading number and ignores what follows it: "16 bit" gives 16, "-1" fails. Nine digits
// at most keep the value within 32 bits; out is untouched on failure.
bool scanUnsigned(const QString& text, unsigned& out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\+?(\\d{1,9})"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    out = m.captured(1).toUInt();
    return true;
}

// Reads one to eight hex digits with or without 0x, so the value fits 32 bits: "0x0F" and "F" both
// give 15. Text after the digits is ignored.
bool scanHex(const QString& text, uint32_t& out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(?:0[xX])?([0-9a-fA-F]{1,8})"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    out = m.captured(1).toUInt(nullptr, 16);
    return true;
}

QString exceptionText(uint32_t code)
{
    return QStringLiteral("Ausnahme mit dem Code 0x%1 gefangen.").arg(code, 0, 16);
}

} // namespace

// Picks the first switch, in file order, whose mask shares a bit with the low 16 bits of the
// value. The last switch is the fallback and its mask is not tested. With masks 1, 2 and 4, the
// value 3 picks the first switch, and the value 8 picks the third. The result points into the
// animator; it is null only for an animator without switches.
const CGfxDYNSwitch* chooseSwitch(const CGfxDYNAnimator& animator, uint32_t value)
{
    if (animator.switches.empty())
        return nullptr;
    const uint32_t v = value & 0xFFFFu;
    for (size_t i = 0; i + 1 < animator.switches.size(); ++i)
        if (animator.switches[i].mask & v)
            return &animator.switches[i];
    return &animator.switches.back();
}

int SceneLoader::checkVersion(const QString& text)
{
    uint16_t parts[4] = {};
    int part = 0;
    bool digit = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            parts[part] = static_cast<uint16_t>(parts[part] * 10 + (c.unicode() - '0'));
            digit = true;
        } else if (c == QLatin1Char('.') && part < 3) {
            // With three dots counted, a fourth one falls to the branch below, so part stays a
            // valid index into the four entries.
            ++part;
        } else {
            return -1;
        }
    }
    if (part != 3 || !digit)
        return -1;
    return parts[0] == 1 && parts[1] == 0 ? 1 : 0;
}

// Reads "left,top,right,bottom", each of one to six digits. Blanks may follow a comma but not
// precede it, and the text must end after the fourth number. out is written only on success.
bool SceneLoader::parseRect(const QString& text, Rect& out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,6}),\\s*(\\d{1,6}),\\s*(\\d{1,6}),\\s*(\\d{1,6})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    out = Rect{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
    return true;
}

// Reads two numbers without a minus sign. The pattern has no end anchor, so a tail such as a unit
// is ignored: "12, 7px" gives 12 and 7.
bool SceneLoader::parseUnsignedPos(const QString& text, int& x, int& y)
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\+?(\\d{1,6}),\\s*\\+?(\\d{1,6})"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    x = m.captured(1).toInt();
    y = m.captured(2).toInt();
    return true;
}

// Reads a signed position with an optional unit on each number. Both numbers must carry the same
// unit, px or um, or none at all; "10px,5" is refused, as is any other unit the pattern lets
// through. x and y are written only on success.
bool SceneLoader::parseKompositumPos(const QString& text, int& x, int& y)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?\\d{1,9})([mpux]*),\\s*([+-]?\\d{1,9})([mpux]*)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QString u1 = m.captured(2);
    const QString u2 = m.captured(4);
    // 64 bits are needed for the scaling below: nine digits times 560 exceed the range of an int.
    // The scaled result fits an int again.
    long long vx = m.captured(1).toLongLong();
    long long vy = m.captured(3).toLongLong();
    if (u1.isEmpty() && u2.isEmpty()) {
        // plain pixels
    } else if (u1 == u2 && u1 == QLatin1String("px")) {
        // pixels
    } else if (u1 == u2 && u1 == QLatin1String("um")) {
        // Multiplying before dividing keeps the precision, and the division truncates toward zero:
        // 1000 um give 560000 / 175000 = 3 pixels, -1000 um give -3.
        vx = vx * 560 / 175000;   // the zoom: 175000 micrometres are 560 pixels
        vy = vy * 560 / 175000;
    } else {
        return false;
    }
    x = static_cast<int>(vx);
    y = static_cast<int>(vy);
    return true;
}

QImage SceneLoader::keyed(const QImage& picture)
{
    // One copy of the picture: keyed and premultiplied in place.
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    // Pixels of the colour FF00FF become fully transparent, whatever their alpha. The comparison
    // has to come before the premultiplied conversion, which scales the colour channels by the
    // alpha.
    for (int yy = 0; yy < img.height(); ++yy) {
        // scanLine detaches the image if it still shares its pixels with the argument, as it does
        // when the format already matched, so the caller's picture stays unchanged.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
        for (int xx = 0; xx < img.width(); ++xx)
            if ((line[xx] & 0xFFFFFF) == 0xFF00FF)
                line[xx] = 0;
    }
    img.convertTo(QImage::Format_ARGB32_Premultiplied);
    return img;
}

// Queues the text only; nothing appears until showNotes runs. The same holds for error.
void SceneLoader::info(const QString& text)
{
    note(text, m_module.name() + QStringLiteral(": Info"), forms::MsgBox::Icon::Information);
}

void SceneLoader::error(const QString& text)
{
    note(text, m_module.name() + QStringLiteral(": Error"), forms::MsgBox::Icon::Critical);
}

// Merges a repeated message into the note already queued, by text and caption, and counts it
// there. The first occurrence decides the place in the list and the icon.
void SceneLoader::note(const QString& text, const QString& caption, forms::MsgBox::Icon icon)
{
    for (Note& n : m_notes)
        if (n.text == text && n.caption == caption) {
            ++n.times;
            return;
        }
    m_notes.push_back(Note{text, caption, icon});
}

void SceneLoader::showNotes()
{
    // One box for the whole load: a file with many bad elements is told at once, not box by box.
    std::vector<Note> notes;
    // Emptying the member before a box opens means these notes are not shown a second time by the
    // next load.
    notes.swap(m_notes);
    if (notes.empty())
        return;
    if (notes.size() == 1 && notes.front().times == 1) {
        forms::MsgBox::show(m_module.msgBoxOwner(), notes.front().text, notes.front().caption, notes.front().icon);
        return;
    }
    constexpr size_t kShown = 20;
    QStringList lines;
    // The first critical note gives the box its caption and icon, or the first note if none is
    // critical. The loop looks at the notes past the shown limit too, so a critical one far down
    // the list still counts.
    const Note* worst = &notes.front();
    for (const Note& n : notes) {
        if (n.icon == forms::MsgBox::Icon::Critical && worst->icon != forms::MsgBox::Icon::Critical)
            worst = &n;
        if (size_t(lines.size()) < kShown)
            lines << (n.times > 1 ? QStringLiteral("%1 (%2 times)").arg(n.text).arg(n.times) : n.text);
    }
    // The remainder counts distinct notes, not their repetitions: 23 different notes give 20 lines
    // and "... and 3 more".
    if (notes.size() > kShown)
        lines << QStringLiteral("... and %1 more").arg(notes.size() - kShown);
    forms::MsgBox::show(m_module.msgBoxOwner(), lines.join(QLatin1Char('\n')), worst->caption, worst->icon);
}

// Reads the scene from the file below graphFolder, which must end with a separator because the
// relative path is appended directly. The scene is not cleared first: definitions are added to
// what it holds, and after a failure those already read remain in it.
bool SceneLoader::load(const QString& graphFolder, Scene& scene)
{
    LOG_CReport& log = m_module.log();
    const QString path = graphFolder + QStringLiteral("xml/gfx.xml");
    // Pictures are shared within one load only, so a later load reads the files anew, and the
    // budget starts afresh with it.
    m_metafiles.clear();
    m_bitmaps.clear();
    m_budget = PictureBudget();
    m_path = path;
    xml::Document doc;
    if (!doc.load(path)) {
        log.Printf("Load of %s failed\n", qPrintable(path));
        log.Flush();
        // Shown at once instead of being queued: without a document there is no scan whose notes
        // it could join.
        forms::MsgBox::show(m_module.msgBoxOwner(), QStringLiteral("Load of ") + path + QStringLiteral(" failed\n")
                                                      + doc.parseError().text(),
                            m_caption, forms::MsgBox::Icon::Critical);
        return false;
    }
    log.Printf("Scan XML \"%s\" ...\n", qPrintable(path));
    log.Flush();
    // createSurface resolves picture names against this folder, so it must be set before the walk.
    m_folder = graphFolder;
    const bool ok = walk(doc.documentElement(), scene);
    showNotes();
    return ok;
}

// Takes the XML from memory, while the pictures still come from graphFolder. Unlike load, it
// reports text that does not parse through the return value alone, with no box or log line.
bool SceneLoader::loadText(const QString& text, const QString& graphFolder, Scene& scene)
{
    m_metafiles.clear();
    m_bitmaps.clear();
    m_budget = PictureBudget();
    // No file is read from this path here; it names the scene in the budget and composite
    // messages.
    m_path = graphFolder + QStringLiteral("xml/gfx.xml");
    xml::Document doc;
    if (!doc.loadXML(text))
        return false;
    m_folder = graphFolder;
    const bool ok = walk(doc.documentElement(), scene);
    showNotes();
    return ok;
}

// Checks the root and its version, then runs the readers until one of them fails. Mode, animator
// and sprite blocks skip bad entries and go on, whereas a bad surface, a composite without a
// usable id or position, or an unknown tag ends the scan.
bool SceneLoader::walk(const xml::Node& root, Scene& scene)
{
    if (root.isNull() || root.nodeName() != QLatin1String("gfx"))
        return false;
    // A missing attribute is treated like a malformed one.
    const int version = root.hasAttribute(QStringLiteral("version"))
                            ? checkVersion(root.attribute(QStringLiteral("version")))
                            : -1;
    if (version < 0) {
        forms::MsgBox::show(m_module.msgBoxOwner(), QStringLiteral("No or invalid <gfx> version attribute"), m_caption,
                            forms::MsgBox::Icon::Critical);
        return false;
    }
    if (version == 0) {
        forms::MsgBox::show(m_module.msgBoxOwner(), QStringLiteral("Incompatible <gfx> version"), m_caption,
                            forms::MsgBox::Icon::Critical);
        return false;
    }
    bool ok = true;
    for (xml::Node n = root.firstChild(); n && ok; n = n.nextSibling()) {
        if (isNote(n))
            continue;
        // Stray text between the blocks gets an empty name and so ends in the unknown tag branch.
        const QString name = n.isElement() ? n.nodeName() : QString();
        if (name == QLatin1String("modeDef"))
            ok = readModeDef(n, scene);
        else if (name == QLatin1String("surfaceDef"))
            ok = readSurfaceDef(n, scene);
        else if (name == QLatin1String("animatorDef"))
            ok = readAnimatorDef(n, scene);
        else if (name == QLatin1String("spriteDef"))
            ok = readSpriteDef(n, scene);
        else if (name == QLatin1String("kompositumDef"))
            ok = readKompositumDef(n, scene);
        else {
            info(QStringLiteral("unknown tag"));
            ok = false;
        }
    }
    if (!ok)
        m_module.log().Put("scan <gfx> failed\n");
    return ok;
}

// Skips a bad mode with a note and still succeeds. A surface that names the skipped mode finds
// nothing, though, and fails the scan.
bool SceneLoader::readModeDef(const xml::Node& def, Scene& scene)
{
    for (const xml::Node& n : def.childElements(QStringLiteral("mode"))) {
        const QString type = n.attribute(QStringLiteral("type"));
        const int kind = type == QLatin1String("BMP") ? kKindBitmap : type == QLatin1String("EMF") ? kKindMetafile : 0;
        if (!n.hasAttribute(kId) || !n.hasAttribute(QStringLiteral("dir")) || kind == 0) {
            info(QStringLiteral("parse of  <mode>  failed"));
            continue;
        }
        // Allocated on its own because surfaces keep a plain pointer to it, which must stay valid
        // while the list of modes grows.
        auto m = std::make_unique<CGfxSurfaceModeInfo>();
        m->id = n.attribute(kId);
        m->kind = kind;
        m->dir = n.attribute(QStringLiteral("dir"));
        scene.modes.push_back(std::move(m));
    }
    return true;
}

// One bad surface fails the whole scene, unlike the other entry kinds, where a bad entry is mostly
// skipped.
bool SceneLoader::readSurfaceDef(const xml::Node& def, Scene& scene)
{
    for (xml::Node n = def.firstChild(); n; n = n.nextSibling()) {
        if (isNote(n))
            continue;
        if (!n.isElement() || n.nodeName() != QLatin1String("surface") || !createSurface(n, scene)) {
            info(QStringLiteral("Parse of <surfaceDef> failed."));
            return false;
        }
    }
    return true;
}

// Builds one surface with its frames, resolves its file names and loads its pictures. It joins the
// scene only when all of that succeeded, so a surface found by id has its image and rectangles.
bool SceneLoader::createSurface(const xml::Node& n, Scene& scene)
{
    LOG_CReport& log = m_module.log();
    const CGfxSurfaceModeInfo* mode = scene.mode(n.attribute(QStringLiteral("modeRef")));
    if (!mode || !n.hasAttribute(kId) || !n.hasAttribute(QStringLiteral("entry"))) {
        log.Put("CGfxSurfaceModeInfoList::CSI_XML_Create:  mode info not defined\n");
        return false;
    }
    auto s = std::make_unique<CGfxSurfaceMode>();
    s->id = n.attribute(kId);
    s->mode = mode;
    // A bitmap frame is a rectangle within the one picture; a metafile frame names a file of its
    // own, and its rectangle is computed later in initMetafileGraphics.
    const QString geometry = mode->kind == kKindBitmap ? QStringLiteral("rect") : QStringLiteral("emf");
    for (xml::Node f = n.firstChild(); f; f = f.nextSibling()) {
        if (isNote(f))
            continue;
        CGfxVODSurfaceFrame frame;
        bool ok = f.isElement() && f.nodeName() == QLatin1String("frame") && f.hasAttribute(kId)
                  && f.hasAttribute(geometry);
        if (ok) {
            frame.id = f.attribute(kId);
            if (mode->kind == kKindBitmap)
                ok = parseRect(f.attribute(geometry), frame.rect);
            else
                frame.emf = f.attribute(geometry);
        }
        if (!ok) {
            info(QStringLiteral("parse of <frame> failed"));
            // A bad frame is left out and the surface carries on. References to its id then get
            // the whole surface, see frameRect.
            continue;
        }
        s->frames.push_back(frame);
    }
    const QString entry = n.attribute(QStringLiteral("entry"));
    // Three layouts, with dir "d\", entry "e" and a frame "f": a bitmap is d\e.bmp, a metafile
    // without frames is d\e.emf, and with frames d\e is a folder that holds f.emf. dir and entry
    // are joined as they are, so dir brings its own separator.
    const QString relative = mode->kind == kKindBitmap || s->frames.empty()
                                 ? mode->dir + entry + (mode->kind == kKindBitmap ? QStringLiteral(".bmp") : QStringLiteral(".emf"))
                                 : mode->dir + entry;
    // The names come from the file: they must stay inside the graph folder.
    s->file = paths::resolveInside(m_folder, relative);
    // An empty path from resolveInside counts as a refused name. A single refused frame is enough
    // to fail the surface.
    bool named = !s->file.isEmpty();
    if (named && mode->kind == kKindMetafile)
        for (CGfxVODSurfaceFrame& f : s->frames) {
            f.file = paths::resolveInside(m_folder, relative + QLatin1Char('\\') + f.emf + QStringLiteral(".emf"));
            named = named && !f.file.isEmpty();
        }
    if (!named) {
        log.Put("CGfxSurfaceModeInfoList::CSI_XML_Create_Alloc:  parse of <surfaceDef> failed\n");
        return false;
    }
    if (!initGraphics(*s)) {
        log.Put("CGfxSurfaceModeInfoList::CSI_XML_Create_Alloc:  InitGraphics failed\n");
        return false;
    }
    scene.surfaces.push_back(std::move(s));
    return true;
}

// Both branches fill image and whole; the metafile branch also sets the rectangles of the frames.
bool SceneLoader::initGraphics(CGfxSurfaceMode& s)
{
    if (s.mode->kind == kKindMetafile)
        return initMetafileGraphics(s);
    return initBitmapGraphics(s);
}

bool SceneLoader::initBitmapGraphics(CGfxSurfaceMode& s)
{
    // A bitmap named by many surfaces is read and keyed once a load; the surfaces share it.
    if (const auto it = m_bitmaps.constFind(s.file); it != m_bitmaps.cend()) {
        // QImage shares its pixels between copies, so this costs no further memory and takes
        // nothing from the budget.
        s.image = *it;
        s.whole = Rect{0, 0, it->width(), it->height()};
        return true;
    }
    // Read through the one bounded reader (a pipe in the picture's place is refused, not waited on),
    // its headers and pixel data checked, its pixels taken from the scene's budget, then decoded.
    QImage picture;
    {
        // Logs the reason, queues a critical note and gives false, so that each check below can
        // return its result directly.
        const auto refuse = [&](const QString& why) {
            m_module.log().Printf("CGfxSurfaceMode::InitGraphics: %s: %s\n", qPrintable(s.file), qPrintable(why));
            note(QStringLiteral("LoadImage\n") + s.file + QStringLiteral(": ") + why, QStringLiteral("Error"),
                 forms::MsgBox::Icon::Critical);
            return false;
        };
        QByteArray bytes;
        if (!files::readBoundedFile(s.file, kMaxBitmapBytes, bytes)) {
            // Looked at only after the read has failed, to tell an oversized file from one that
            // could not be read.
            const QFileInfo info(s.file);
            return refuse(info.isFile() && info.size() > kMaxBitmapBytes
                              ? QStringLiteral("longer than %1 bytes").arg(kMaxBitmapBytes)
                              : QStringLiteral("not found"));
        }
        BmpInfo info;
        QString why;
        // Yields the width and height from the headers, so that the budget can refuse the picture
        // before memory for its pixels is taken.
        if (!BmpFile::check(bytes, EmfPicture::kMaxSurfacePixels, info, why))
            return refuse(why);
        const qint64 pixels = qint64(info.width) * info.height;
        if (!m_budget.take(PictureBudget::making(pixels), pixels, why)) {
            // Adds a note naming the scene file to the one refuse queues for the bitmap.
            noteBudget(s.file, why);
            return refuse(why);
        }
        if (!BmpFile::decode(bytes, EmfPicture::kMaxSurfacePixels, picture, why))
            return refuse(why);
    }
    s.image = keyed(picture);
    s.whole = Rect{0, 0, picture.width(), picture.height()};
    // Stored after keying, so surfaces that find it here need no further work on the pixels.
    m_bitmaps.insert(s.file, s.image);
    return true;
}

bool SceneLoader::initMetafileGraphics(CGfxSurfaceMode& s)
{
    // A metafile gives no box of its own: the surface fails, and with it the scene.
    auto fail = [&](const QString& file, const QString& why) {
        m_module.log().Printf("CGfxSurfaceMode::InitGraphics: %s: %s\n", qPrintable(file), qPrintable(why));
        // Only an exhausted budget gets a note of its own. Other reasons go to the log, and the
        // user sees the general <surfaceDef> note.
        if (m_budget.exceeded())
            noteBudget(file, why);
        return false;
    };
    // 0 means not asked yet; the limit is fetched once and kept across loads.
    if (m_maxMetafileBytes == 0)
        m_maxMetafileBytes = EmfPicture::maxBytes();
    QString why;
    // Without frames the surface is the single picture itself, and no combined image has to be
    // composed.
    if (s.frames.empty()) {
        QImage picture;
        if (!loadMetafile(s.file, picture, why))
            return fail(s.file, why);
        s.image = picture;
        s.whole = Rect{0, 0, picture.width(), picture.height()};
        return true;
    }
    // One file a frame, side by side in file order, each 1 pixel right of the previous one.
    std::vector<QImage> pictures;
    qint64 width = 0;
    int height = 0;
    for (CGfxVODSurfaceFrame& f : s.frames) {
        QImage picture;
        if (!loadMetafile(f.file, picture, why))
            return fail(f.file, why);
        // Leaves one empty column between neighbours: pictures 10 and 20 wide get the edges 0 to
        // 10 and 11 to 31, and the surface is 31 wide.
        const int left = pictures.empty() ? 0 : static_cast<int>(width) + 1;
        f.rect = Rect{left, 0, left + picture.width(), picture.height()};
        width = f.rect.right;
        height = std::max(height, picture.height());
        // Checked after each frame, before the next left edge is computed, so width stays small
        // enough for the cast to int. The product is formed in 64 bits.
        if (width > EmfPicture::kMaxSurfaceSide || width * height > EmfPicture::kMaxSurfacePixels)
            return fail(s.file, QStringLiteral("the frames make a surface larger than %1 pixels").arg(EmfPicture::kMaxSurfaceSide));
        pictures.push_back(std::move(picture));
    }
    // The combined surface is a further image besides the frame pictures, so it takes its own
    // share of the budget.
    if (!m_budget.take(PictureBudget::making(width * height), width * height, why))
        return fail(s.file, why);
    QImage surface(static_cast<int>(width), height, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return fail(s.file, QStringLiteral("no memory for the surface"));
    // A new QImage holds undefined pixels. Without the fill, the columns between frames and the
    // area below shorter ones would show garbage.
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    // Source mode copies colour and alpha as they are instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // pictures and s.frames run in step, since the loop above adds one picture per frame or leaves
    // the function.
    for (size_t i = 0; i < pictures.size(); ++i)
        painter.drawImage(QPoint(s.frames[i].rect.left, 0), pictures[i]);
    // Painting must end before the image is assigned: Qt makes a deep copy of an image that is
    // still being painted on.
    painter.end();
    s.image = surface;
    s.whole = Rect{0, 0, surface.width(), surface.height()};
    return true;
}

void SceneLoader::noteBudget(const QString& file, const QString& why)
{
    // The three-argument form replaces all markers in one pass, so a percent sign with a digit
    // inside a path is not taken for a marker.
    error(QStringLiteral("The pictures of %1 take more than the scene may: %2 is not drawn (%3).")
              .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(file), why));
}

bool SceneLoader::loadMetafile(const QString& file, QImage& picture, QString& why)
{
    // A picture named by many frames or surfaces is drawn once a load; a picture that failed
    // fails again without being read anew.
    if (const auto it = m_metafiles.constFind(file); it != m_metafiles.cend()) {
        picture = it->picture;
        why = it->why;
        // A null picture marks a remembered failure, and why then holds its reason. A hit takes
        // nothing more from the budget.
        return !it->picture.isNull();
    }
    const bool ok = EmfPicture::load(file, m_maxMetafileBytes, picture, why, &m_budget);
    m_metafiles.insert(file, DrawnMetafile{ok ? picture : QImage(), ok ? QString() : why});
    return ok;
}

// Reads the animators and their switches. Bad entries are skipped with a note, so the block itself
// succeeds in any case.
bool SceneLoader::readAnimatorDef(const xml::Node& def, Scene& scene)
{
    for (xml::Node n = def.firstChild(); n; n = n.nextSibling()) {
        if (isNote(n))
            continue;
        unsigned size = 0;
        const QString type = n.attribute(QStringLiteral("type"));
        const bool ok = n.isElement() && n.nodeName() == QLatin1String("animator") && n.hasAttribute(kId)
                        && n.hasAttribute(QStringLiteral("surfaceRef"))
                        && scanUnsigned(n.attribute(QStringLiteral("size")), size)
                        && (type == QLatin1String("INPUT") || type == QLatin1String("OUTPUT"));
        if (!ok) {
            info(QStringLiteral("parse of  <animator>  failed"));
            continue;
        }
        auto a = std::make_unique<CGfxDYNAnimator>();
        a->id = n.attribute(kId);
        // May be null for an unknown reference. Each switch is then refused below, and the
        // animator stays in the scene without switches, which readSpriteDef rejects when a sprite
        // names it.
        a->surface = scene.surface(n.attribute(QStringLiteral("surfaceRef")));
        a->size = size;
        a->type = type == QLatin1String("OUTPUT") ? 1 : 0;
        for (xml::Node sw = n.firstChild(); sw; sw = sw.nextSibling()) {
            if (isNote(sw))
                continue;
            CGfxDYNSwitch s;
            // The mask is optional, but one that is present must be readable; without it the
            // default of CGfxDYNSwitch stands.
            const bool swOk = a->surface && sw.isElement() && sw.nodeName() == QLatin1String("switch")
                              && sw.hasAttribute(QStringLiteral("frameRef"))
                              && (!sw.hasAttribute(QStringLiteral("mask"))
                                  || scanHex(sw.attribute(QStringLiteral("mask")), s.mask));
            if (!swOk) {
                info(QStringLiteral("parse of <switch> failed"));
                continue;
            }
            s.frame = a->surface->frameRect(sw.attribute(QStringLiteral("frameRef")));
            // File order matters, because chooseSwitch takes the first match and falls back on the
            // last entry. If the last switch was skipped as bad, the one before it becomes the
            // fallback.
            a->switches.push_back(s);
        }
        scene.animators.push_back(std::move(a));
    }
    return true;
}

// Turns each <sprite> into a placed item. A frameRef wins over an animatorRef; with neither, the
// surface must have no frames, and the sprite shows all of it. Bad sprites are skipped with a
// note.
bool SceneLoader::readSpriteDef(const xml::Node& def, Scene& scene)
{
    for (xml::Node n = def.firstChild(); n; n = n.nextSibling()) {
        if (isNote(n))
            continue;
        if (!n.isElement() || n.nodeName() != QLatin1String("sprite")) {
            info(QStringLiteral("tag must either be <sprite> or <!-- comment -->"));
            continue;
        }
        if (!n.hasAttribute(kId) || !n.hasAttribute(QStringLiteral("surfaceRef"))) {
            error(exceptionText(1));
            continue;
        }
        auto sprite = std::make_shared<CGfxSprite>();
        sprite->id = n.attribute(kId);
        sprite->surface = scene.surface(n.attribute(QStringLiteral("surfaceRef")));
        if (!sprite->surface) {
            info(QStringLiteral("parse of <sprite> failed"));
            continue;
        }
        if (n.hasAttribute(QStringLiteral("frameRef"))) {
            sprite->frame = sprite->surface->frameRect(n.attribute(QStringLiteral("frameRef")));
        } else if (n.hasAttribute(QStringLiteral("animatorRef"))) {
            sprite->animator = scene.animator(n.attribute(QStringLiteral("animatorRef")));
            if (!sprite->animator) {
                error(exceptionText(0x80004005u));
                continue;
            }
            // An animator without a switch has no frame for any value.
            const CGfxDYNSwitch* first = chooseSwitch(*sprite->animator, 0);
            if (!first) {
                info(QStringLiteral("parse of <sprite> failed"));
                continue;
            }
            // The value 0 shares no bit with any mask, so the sprite starts with the frame of the
            // last switch.
            sprite->frame = first->frame;
        } else if (sprite->surface->frames.empty()) {
            sprite->frame = sprite->surface->whole;
        } else {
            // Which frame of several would be meant is unknown.
            info(QStringLiteral("parse of <sprite> failed"));
            continue;
        }
        int px = 0;
        int py = 0;
        // A missing position is allowed and means 0,0; an unreadable one drops the sprite.
        if (n.hasAttribute(QStringLiteral("pos")) && !parseUnsignedPos(n.attribute(QStringLiteral("pos")), px, py)) {
            info(QStringLiteral("parse of <sprite> failed"));
            continue;
        }
        // The frame must be set by now, as place derives the rectangle from its size.
        sprite->place(sprite->surface->convert(px), sprite->surface->convert(py));
        scene.sprites.push_back(std::move(sprite));
    }
    return true;
}

// Assembles composites from sprites and from composites read earlier. A missing id or an
// unreadable position fails the scene, an unknown fragment is left out, and a composite beyond the
// limits is dropped while the scan goes on.
bool SceneLoader::readKompositumDef(const xml::Node& def, Scene& scene)
{
    for (const xml::Node& n : def.childElements(QStringLiteral("kompositum"))) {
        auto k = std::make_shared<CGfxKompositum>();
        bool ok = n.hasAttribute(kId);
        if (ok && n.hasAttribute(QStringLiteral("pos")))
            ok = parseKompositumPos(n.attribute(QStringLiteral("pos")), k->x, k->y);
        if (!ok) {
            info(QStringLiteral("parse of <kompositum> failed"));
            info(QStringLiteral("parse of  kompositumDef  failed"));
            return false;
        }
        k->id = n.attribute(kId);
        bool tooLarge = false;
        for (const xml::Node& f : n.childElements(QStringLiteral("fragment"))) {
            const QString ref = f.attribute(QStringLiteral("ref"));
            // Sprites are tried first, so an id used by both a sprite and a composite means the
            // sprite.
            std::shared_ptr<CGfxFragment> part = f.hasAttribute(QStringLiteral("ref")) ? scene.sprite(ref) : nullptr;
            size_t items = 1;
            bool named = false;
            if (!part && f.hasAttribute(QStringLiteral("ref"))) {
                // A composite joins the scene only after its fragments are read. It can therefore
                // name only earlier ones and never itself, which rules out cycles.
                const std::shared_ptr<CGfxKompositum> inner = scene.composite(ref);
                if (inner) {
                    items = inner->expandedItems;
                    named = true;
                    // The deepest named composite decides. If A holds three sprites, and B names A
                    // twice and one sprite, B has 3 + 3 + 1 = 7 items and depth 2.
                    k->depth = std::max(k->depth, inner->depth + 1);
                }
                part = inner;
            }
            if (!part) {
                info(QStringLiteral("parse of <fragment> failed"));
                continue;
            }
            // A composite that names composites holds each of their items as often as it names
            // them: each picture of it would clone them all. Its own items grow with the file.
            k->expandedItems += items;
            // Tested only when the fragment is a composite, so a long list of plain sprites alone
            // is not refused.
            if (named && (k->expandedItems > kMaxCompositeItems || k->depth > kMaxCompositeDepth)) {
                tooLarge = true;
                break;
            }
            k->addPart(std::move(part));
        }
        if (tooLarge) {
            m_module.log().Printf("kompositum \"%s\" too large\n", qPrintable(k->id));
            error(QStringLiteral("The composite \"%1\" of %2 holds more than %3 items with the composites it names, or "
                                 "names composites more than %4 levels deep: it is not used.")
                      .arg(k->id, QDir::toNativeSeparators(m_path))
                      .arg(kMaxCompositeItems)
                      .arg(kMaxCompositeDepth));
            // Later composites that name this one do not find it and lose that fragment with a
            // note.
            continue;
        }
        // Finds and stores the kind now that all parts are added; adding another part later would
        // discard it.
        k->SurfaceKind();
        scene.composites.push_back(std::move(k));
    }
    return true;
}

// ---- scene lookups ----------------------------------------------------------------------------

Scene::Scene() = default;
Scene::~Scene() = default;

// Gives null for an unknown id. The pointer leads into the frames vector and is valid only while
// that vector is unchanged.
const CGfxVODSurfaceFrame* CGfxSurfaceMode::frame(const QString& frameId) const
{
    const qsizetype at = frameIndex.find(frames, frameId, [](const CGfxVODSurfaceFrame& f) { return f.id; });
    return at < 0 ? nullptr : &frames[static_cast<size_t>(at)];
}

// Falls back to the whole surface for an unknown id, so a wrong frameRef shows the full picture
// instead of failing.
Rect CGfxSurfaceMode::frameRect(const QString& frameId) const
{
    const CGfxVODSurfaceFrame* f = frame(frameId);
    return f ? f->rect : whole;
}

namespace {
// Looks the position up through the index and hands out a plain pointer, null when the id is
// unknown. The scene keeps the ownership.
template <typename List>
auto findById(const List& list, const IdIndex& index, const QString& id) -> decltype(list.front().get())
{
    const qsizetype at = index.find(list, id, [](const auto& item) { return item->id; });
    return at < 0 ? nullptr : list[static_cast<size_t>(at)].get();
}
// Like findById, but shares the ownership, so that composites can hold their parts themselves.
template <typename List>
auto findShared(const List& list, const IdIndex& index, const QString& id) -> typename List::value_type
{
    const qsizetype at = index.find(list, id, [](const auto& item) { return item->id; });
    return at < 0 ? nullptr : list[static_cast<size_t>(at)];
}
} // namespace

const CGfxSurfaceModeInfo* Scene::mode(const QString& id) const { return findById(modes, m_modeIndex, id); }
const CGfxSurfaceMode* Scene::surface(const QString& id) const { return findById(surfaces, m_surfaceIndex, id); }
const CGfxDYNAnimator* Scene::animator(const QString& id) const { return findById(animators, m_animatorIndex, id); }
std::shared_ptr<CGfxSprite> Scene::sprite(const QString& id) const { return findShared(sprites, m_spriteIndex, id); }
std::shared_ptr<CGfxKompositum> Scene::composite(const QString& id) const
{
    return findShared(composites, m_compositeIndex, id);
}

// Empties the lists from user to used: composites hold sprites, sprites point to animators and
// surfaces, animators to surfaces, and surfaces to modes. No remaining item then refers to one
// already destroyed.
void Scene::clear()
{
    composites.clear();
    sprites.clear();
    animators.clear();
    surfaces.clear();
    modes.clear();
    // The indexes answer with positions in the lists, so they must be emptied with them.
    for (const IdIndex* index : {&m_modeIndex, &m_surfaceIndex, &m_animatorIndex, &m_spriteIndex, &m_compositeIndex})
        index->clear();
}

} // namespace tvk::native::gfx
