#pragma once
// The splash window: the program's version and, when the resource folder has it, the splash
// picture. Shown by start-up while the main window loads; the hourglass stays up while it lives.
#include <memory>
#include <QString>
#include <QWidget>

#include "platform/forms/Hourglass.h"

class QLabel;

namespace tvk::app {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // The picture file: <resource folder>/Graph/Splash0Id0.bmp.
    static QString picturePath(const QString& resourceFolder);

    QLabel* lblVersion() const { return m_lblVersion; }
    bool hasPicture() const { return m_hasPicture; }

private:
    void Form_Load();

    std::unique_ptr<forms::Hourglass> m_hourglass;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_picture = nullptr;
    bool m_hasPicture = false;
};

} // namespace tvk::app
