#pragma once
// The base of the panel views: the view contract with the panel link taken from objDevCom, the
// language from Params, the type caption, the panel's dual-port image and the controls every panel
// view shows (placed in twips inside ScrolledWindow1).
#include <functional>
#include <memory>
#include <span>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "interfaces/PanelLink.h"
#include "viewkit/Captions.h"
#include "viewkit/ViewBase.h"
#include "views/panel/rules/PanelRules.h"
#include "interfaces/Discard.h"

namespace tvk::panel {

class PanelViewBase : public ViewBase {
    Q_OBJECT
public:
    explicit PanelViewBase(QWidget* parent = nullptr);

    // The panel link kept from objDevCom (null offline or when objDevCom has none).
    IPanelLink* panelLink() const { return m_link.get(); }
    int32_t languageId() const { return m_languageId; }
    const PanelImage& image() const { return m_image; }

protected:
    // Keeps node, object and panel link, reads CompanyId and LanguageId of Params (a text that is no
    // Params text leaves 0 and 7) and applies the English captions for language 9.
    void takeRefreshArguments(const xml::Node& node, const DevComPtr& objDevCom, const QVariant& userData);
    // The English captions of the view: (control, string id).
    virtual std::span<const CaptionId> englishCaptions() const = 0;

    // The requests of one operation (opening, Apply, a command). A request whose answer was lost
    // (or that could not be sent) ends the operation's requests: the panel does not answer, and what
    // would follow is not asked. What could not be read or done is told once, when the operation
    // ends (tellOutcome). The steps below keep what they could not read or do for that message, so a
    // caller that goes on after a failed step need not look at its result.
    void beginRequests();
    // One read: `what` names it in the message. False when nothing was read (refused, lost, or not
    // asked after a lost answer).
    bool readStep(const QString& what, const std::function<void()>& statement);
    // One write or command: a lost answer "may have taken" it, a refusal did not.
    bool writeStep(const QString& what, const std::function<void()>& statement);
    // True while every read of the operation got its answer.
    bool readsWhole() const { return m_notRead.isEmpty() && !m_silent; }
    bool panelSilent() const { return m_silent; }
    // One box with what the operation did not write and did not read; nothing when all went well.
    void tellOutcome();
    // Apply builds on what the view read: while its settings were not read whole (and a panel is
    // there), says that nothing was written and reads them again. True when Apply must stop there.
    bool refuseApplyUnread(bool readWhole, const std::function<void()>& readAgain);

    // Reads the dual-port addresses [0, count) into the image, in ascending order, in one transfer;
    // only a panel that refuses the long read is read byte by byte. The first failing read ends it
    // (the bytes after it keep their values) and is counted as not read. False when it failed.
    bool ReadImage(int count);
    // Writes back the addresses below `below` that the user changed.
    TVK_NODISCARD bool WriteImage(int below);
    PanelImage& mutableImage() { return m_image; }

    // The net id of PLCIntfRead(0, 0, 33, 3) into a 7-byte buffer, as one read of the operation
    // named by what (the caption of its field); nothing when the read fails.
    TVK_NODISCARD std::optional<std::array<uint8_t, 6>> readNetId(const QString& what);

    // The name of a control in the operation's messages: its caption as the page shows it, without
    // its access key and closing colon.
    static QString captionName(const QWidget* control);
    // The name of the panel's status record in the messages ("the panel's status").
    QString statusName() const;
    // The title of the page's boxes: what they are about, the panel the page shows (its type caption).
    QString boxTitle() const;

    // Runs one statement against the panel; a failing call skips it. False when it failed.
    bool step(const std::function<void()>& statement);

    // A result of the panel link other than 0 is a refusal: thrown as the panel's error, so that the
    // request's step counts it as not done.
    static void panelResult(const char* member, int32_t result);

    // A check box whose value was not read shows neither ticked nor unticked.
    static void showNotRead(QCheckBox* box);

    // Controls on ScrolledWindow1's surface (or inside parent).
    QWidget* surface() const;
    QLabel* label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
    QCheckBox* check(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
    QPushButton* button(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);

    static void setCheck(QCheckBox* box, bool on)
    {
        box->setTristate(false);
        box->setChecked(on);
    }

private:
    // One request of the operation: not asked after a lost answer (skipped), a failure sorted into a
    // lost answer (the operation sends nothing more) and a refusal (failed). False when it did not run
    // or failed.
    bool request(const std::function<void()>& statement, const std::function<void()>& skipped,
                 const std::function<void(const ComError&, bool lost)>& failed);

    std::shared_ptr<IPanelLink> m_link;
    int32_t m_companyId = 0;
    int32_t m_languageId = 7;
    PanelImage m_image;
    QStringList m_notRead;     // reads of the operation that got no value
    QString m_lostRead;        // the read whose answer was lost
    QStringList m_notDone;     // writes and commands not done (or perhaps done)
    bool m_silent = false;     // an answer was lost: the operation sends nothing more
};

} // namespace tvk::panel
