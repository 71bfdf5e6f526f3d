#pragma once
// The base of the program's tool windows (register tables, common and local-user settings,
// controller settings, process data): the view contract, the language of the program's thread,
// the scrolled container ScrolledWindow1 (the window's size less 120 twips each way), the device
// calls with their outcome kept, a state line that says what could not be read or written, and
// the reboot question after Apply.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QString>

#include "interfaces/Service.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ViewBase.h"
#include "interfaces/Language.h"
#include "interfaces/Discard.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace tvk::tools {

class ToolWindow : public ViewBase {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* parent = nullptr);
    ~ToolWindow() override;

    int32_t languageId() const { return m_languageId; }
    bool english() const { return lang::isEnglish(m_languageId); }
    // The outcome of the last device or service call (0 success).
    int32_t lastResult() const { return m_lastResult; }

    // How the windows wait in place (the 2000 ms after a reboot request). Tests put a function that
    // records the time instead; an empty function restores the default, an event loop that keeps
    // the window painted.
    using WaitFunction = std::function<void(int milliseconds)>;
    static WaitFunction setWaitFunction(WaitFunction wait);
    static void waitInPlace(int milliseconds);

    // Where the service object comes from (a new HvService by default); tests may count its calls.
    using ServiceFactory = std::function<std::unique_ptr<IService>()>;
    static ServiceFactory setServiceFactory(ServiceFactory factory);

    // Closes the window (and the document window that hosts it).
    void unload();

    static constexpr int kRebootWaitMs = 2000;
    static constexpr int kAnswerPollMs = 1000;

    // Whether the window waits for the station to answer again (readBackWhenAnswering).
    bool awaitingAnswer() const;
    QString rebootQuestion() const { return lang::rebootQuestion(m_languageId); }

public slots:
    // One step of the wait for the station's answer: a quiet read, and the reload once it answers.
    void timerAwaitAnswer_Timer();

protected:
    ScrolledWindow* createContainer();
    QWidget* contents() const;
    ScrolledWindow* container() const { return m_container; }
    void ResizeScrolledWindow() override;

    // Register access at position and table (or channel) through the kept device object; a call
    // that throws counts as failed with its number; offline every call fails with ComErrNotOpen-like
    // result kNoDevice and nothing is called.
    static constexpr int32_t kNoDevice = -100;
    TVK_NODISCARD int32_t readCells(int position, int table, int first, int count, int32_t* cells);
    TVK_NODISCARD int32_t writeCells(int position, int table, int first, int count, const int32_t* cells);
    // Reads R0..R(count - 1) of a coupler table into cells, which change only when the read
    // succeeds; a failure is said in the state line (Apply then writes nothing).
    TVK_NODISCARD bool readCouplerBlock(int table, int count, int32_t* cells);
    // Says that writing the table failed (the station refused it), that it was not sent
    // (comErrNotSent), or, when its answer was lost (comErrAnswerLost), that the station may have
    // taken the write. True for a lost answer.
    bool reportWriteFailure(int table, int32_t code);
    // After a lost answer whose read-back failed too: reads R0 of the table (or channel) at the
    // position every kAnswerPollMs without a word until the station answers, then calls reload,
    // which reads the registers and shows them as the device's. Until then the window shows none
    // of them as read.
    void readBackWhenAnswering(int position, int table, std::function<void()> reload);
    void stopAwaitingAnswer();

    IService* service();
    // Writes between lifting and setting the write protection (the protection is set again also
    // when the write failed); returns the write's outcome. A lift that was not done writes nothing
    // (one whose answer was lost is set again all the same); a lift or a set-again not done is told
    // in the state line by the one rule, with the state the coupler may be left in, and
    // protectionStep() says which until the next call.
    TVK_NODISCARD int32_t writeProtected(const std::function<int32_t()>& write);
    enum class ProtectionStep { Done, NotLifted, NotSetAgain };
    ProtectionStep protectionStep() const { return m_protectionStep; }

    // The register value typed into a field that Apply writes, or nothing after the user was told
    // why (the refusal names the field and the range; the field gets the focus). An emptied field
    // shows `shown` again and is refused as well: Apply writes every field or none.
    std::optional<uint16_t> takeEntry(QLineEdit* field, const QString& name, const QString& shown,
                                      EntryRange range = kUnsignedWord);
    // Asks the reboot question; on Yes requests the restart and waits 2000 ms. True on Yes.
    bool askReboot();

    // The state line: empty, a note, or an error (also written to the program's report box).
    QLabel* createStateLine(QWidget* parent, int left, int top, int width, int height);
    void clearState();
    void showError(const QString& germanText, const QString& englishText);
    // Replaces the state line's text without writing to the report box.
    void setState(const QString& germanText, const QString& englishText);
    QString stateText() const;

    // "Error: " lines name the window.
    QString describe(int32_t code) const;
    // The caption of the window's button that writes (cmdApply) as it shows it, without its access
    // key: "Übernehmen", or "OK" in English. What the window says of that button names it so.
    QString applyCaption() const;

private:
    void setStateText(const QString& text);
    TVK_NODISCARD int32_t deviceCall(const std::function<int32_t(IHvDeviceObj&)>& call);

    int32_t m_languageId = 7;
    int32_t m_lastResult = 0;
    ProtectionStep m_protectionStep = ProtectionStep::Done;
    ScrolledWindow* m_container = nullptr;
    QLabel* m_state = nullptr;
    std::unique_ptr<IService> m_service;
    QTimer* m_answerTimer = nullptr;
    int m_answerPosition = 0;
    int m_answerTable = 0;
    bool m_probing = false;   // a probe of the station is under way
    std::function<void()> m_reload;
};

} // namespace tvk::tools
