/*
 * Builds the frameless splash window from two labels, one filling it and one near its bottom edge
 * for the version. The constructor creates both before it calls Form_Load, which writes into them;
 * the bitmap replaces the placeholder text only when the file exists and decodes.
 */
#include "app/shell/frmSplash.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

#include "app/core/clsCommon.h"
#include "app/shell/ProgramVersion.h"
#include "platform/forms/Twips.h"

namespace tvk::app {

namespace {
constexpr int kWidth = 6000;    // twips
constexpr int kHeight = 4000;
} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    resize(forms::twipsSize(kWidth, kHeight));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("imgSplash"));
    m_picture->setAlignment(Qt::AlignCenter);
    forms::placeTwips(m_picture, 0, 0, kWidth, kHeight);
    m_picture->setText(QStringLiteral("Tarvik"));
    QFont big = m_picture->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    m_picture->setFont(big);

    // Created after the picture label, which covers the whole window, so that this sibling stacks
    // above it. Its top is 4000 - 480 = 3520 twips.
    m_lblVersion = new QLabel(this);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    forms::placeTwips(m_lblVersion, 240, kHeight - 480, kWidth - 480, 300);

    Form_Load();
}

frmSplash::~frmSplash() = default;

QString frmSplash::picturePath(const QString& resourceFolder)
{
    return resourceFolder + QStringLiteral("/Graph/Splash0Id0.bmp");
}

void frmSplash::Form_Load()
{
    m_hourglass = std::make_unique<forms::Hourglass>();
    m_lblVersion->setText(versionCaption());

    const QString path = picturePath(clsCommon::instance().PathFolderResCommon());
    if (QFileInfo(path).isFile()) {
        QPixmap pixmap(path);
        if (!pixmap.isNull()) {
            m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            m_hasPicture = true;
        }
    }
    // Changing a window flag hides a visible widget, so this is done during construction, before
    // the window is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace tvk::app
