// The stepper page whole: every tab's texts in both languages, refused entries said under the tabs,
// and the page opened from the tree of a scanned station and of the shipped one.
#include "StepperPageFixture.h"

namespace tvk::test {

// Every tab of the page, in German and in English, at the size the page gives itself: each text
// fits its control and no container cuts a control off (TARVIK_SCREENSHOT_DIR=folder saves the
// pictures).
TEST_F(StepperPage, EveryTabShowsItsTextsWholeInBothLanguages)
{
    stepperStation();
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(language));
        // The page asks for the room its controls take: at its own size none lies beyond its edge.
        const QRect used = m_view->findChild<ScrolledWindow*>()->contents()->childrenRect();
        EXPECT_LT(used.right(), m_view->width());
        EXPECT_LT(used.bottom(), m_view->height());
        const QList<QTabWidget*> tabs = m_view->findChildren<QTabWidget*>();
        ASSERT_FALSE(tabs.isEmpty());
        for (QTabWidget* t : tabs) {
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                QCoreApplication::processEvents();
                const QString where = QStringLiteral("qt2791-%1-%2%3").arg(language).arg(t->objectName()).arg(i);
                for (QWidget* w : m_view->findChildren<QWidget*>()) {
                    if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)
                                             || qobject_cast<QGroupBox*>(w) || qobject_cast<QLineEdit*>(w)))
                        continue;
                    if (const auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
                        continue;
                    // A caption's text reaches into no control beside it (a lamp, a field), and
                    // keeps a gap to it.
                    if (const auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                        constexpr int kGap = 2;
                        const int needed = forms::textWidthNeeded(label) + kGap;
                        QRect text(label->x(), label->y(), needed, label->height());
                        if (label->alignment() & Qt::AlignRight)
                            text.moveRight(label->geometry().right());
                        else if (label->alignment() & Qt::AlignHCenter)
                            text.moveCenter(label->geometry().center());
                        for (const QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                            EXPECT_FALSE(other != label && other->isVisible() && other->geometry().intersects(text))
                                << where.toStdString() << ": " << w->objectName().toStdString() << " runs into "
                                << other->objectName().toStdString();
                    }
                    if (const auto* edit = qobject_cast<QLineEdit*>(w)) {
                        EXPECT_LE(forms::lineEditWidthFor(edit, edit->text()), edit->width())
                            << where.toStdString() << ": " << w->objectName().toStdString() << " \"" << edit->text().toStdString() << '"';
                    } else {
                        EXPECT_LE(forms::textWidthNeeded(w), w->width()) << where.toStdString() << ": " << w->objectName().toStdString();
                    }
                    // Seen whole: no container up to the page cuts the control off.
                    for (const QWidget* c = w; c != m_view.get() && c->parentWidget(); c = c->parentWidget()) {
                        const QWidget* parent = c->parentWidget();
                        if (qobject_cast<const ScrolledWindow*>(parent->parentWidget()))
                            break;
                        EXPECT_TRUE(parent->rect().contains(c->geometry()))
                            << where.toStdString() << ": " << w->objectName().toStdString() << " cut off by "
                            << parent->objectName().toStdString();
                    }
                }
                if (!pictures.isEmpty())
                    m_view->grab().save(QDir(pictures).filePath(where + QStringLiteral(".png")));
            }
        }
        m_view.reset();
    }
}

// Refused entries standing in several fields at once are said whole under the tabs, in German and
// in English: the line grows to the height its text needs (TARVIK_SCREENSHOT_DIR=folder saves the
// pictures).
TEST_F(StepperPage, SeveralRefusedEntriesAreSaidWholeUnderTheTabsInBothLanguages)
{
    stepperStation();
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    const std::pair<const char*, const char*> entries[] = {
        {"lblRegValue_33", "99999999"}, {"lblRegValue_51", "abc"},  {"txtTargetPos_4", "4294967296"},
        {"txtTargetVelo_2", "3000"},    {"txtTargetAccel_1", "-1"}, {"txtCurrent_3", "15.4"},
    };
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(language));
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
        click(QStringLiteral("optStepMode_0"));
        for (const auto& [field, typed] : entries)
            ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QLatin1String(field)), QLatin1String(typed)));
        auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
        EXPECT_TRUE(state->isVisible());
        for (const auto& [field, typed] : entries)
            EXPECT_TRUE(state->text().contains(QStringLiteral("\"%1\"").arg(QLatin1String(typed)))) << field;
        EXPECT_LE(state->heightForWidth(state->width()), state->height()) << "the line is said whole";
        const QRect used = m_view->findChild<ScrolledWindow*>()->contents()->childrenRect();
        EXPECT_GE(used.bottom(), state->geometry().bottom()) << "the page scrolls to the end of the line";
        if (!pictures.isEmpty()) {
            m_view->resize(m_view->width(), std::max(m_view->height(), used.bottom() + 40));
            QCoreApplication::processEvents();
            m_view->grab().save(QDir(pictures).filePath(QStringLiteral("qt2791-%1-refused.png").arg(language)));
        }
        m_view.reset();
    }
}

TEST_F(StepperPage, OpensFromTheTreeOfAScannedStation)
{
    stepperStation(true);
    forms::ScopedMsgBoxAnswer answers;
    const std::unique_ptr<app::frmDocument> doc = openFromTree();
    QWidget* view = doc ? doc->oControl() : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValuePos"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"))->text().startsWith(QStringLiteral("Version ")));
}

TEST_F(StepperPage, TheShippedStationOpensThePageFromItsTreeAndTakesAChange)
{
    m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/stepper.xml"));
    ASSERT_TRUE(m_dev);
    // Scanned without a mapping: the page says that it has no process data and opens all the same.
    forms::ScopedMsgBoxAnswer answers;
    const std::unique_ptr<app::frmDocument> doc = openFromTree();
    QWidget* view = doc ? doc->oControl() : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValueType"))->text(), QStringLiteral("QT2791-0000"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"))->text(), QStringLiteral("Version 3 D"));
    EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("lblRegValue_33"))->text(), QStringLiteral("200"));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("Frame_5"))->isHidden()) << "the commissioning tab stays covered";
    view->findChild<QAbstractButton*>(QStringLiteral("chkFeature_0"))->click();
    view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
    EXPECT_EQ(motor().page(0, 32) & 0x0001, 0x0001) << "auto-start ticked";
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
}

// Logged in, the shipped station's mapping names the terminal's six process-data variables: the page
// opens without a word about missing process data, and its commissioning tab drives the motor through
// the coupler's process image.
TEST_F(StepperPage, TheShippedStationMappedAtLoginDrivesTheMotor)
{
    m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/stepper.xml"));
    ASSERT_TRUE(m_dev);
    forms::ScopedMsgBoxAnswer answers;
    const std::unique_ptr<app::frmDocument> doc = openFromTree(true);
    QWidget* view = doc ? doc->oControl() : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(answers.messages().empty()) << answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("Frame_5"))->isHidden()) << "the commissioning tab is open";

    auto* tabs = view->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(4);
    view->findChild<QAbstractButton*>(QStringLiteral("cmdEnable"))->click();
    EXPECT_TRUE(motor().enabled()) << "Ctrl reached the terminal through output word 0";
}

} // namespace tvk::test
