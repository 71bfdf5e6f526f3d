#pragma once
// The tree's context-menu commands as the model runs them: which commands an item offers, what a
// command does, and what it asks of the user (file names, questions, messages), handed in by the
// caller so that the model needs no window.
#include <functional>
#include <set>
#include <utility>
#include <vector>
#include <QImage>
#include <QString>

namespace tvk::mapping {

enum TreeCommand : int {
    kCmdTypeCandidate = 30000,   // + the candidate's position
    kCmdAddMember = 32772,
    kCmdDelete = 32773,
    kCmdAdd = 32797,
    kCmdImportAfterBox = 32841,
    kCmdExport = 32842,
    kCmdImport = 32843,
    kCmdDisable = 32870,
    kCmdGroupVariables = 32929,
    kCmdExchangeType = 33013,
};

// What a context menu shows: enabled and checked commands, and the entries of the type pop-up.
struct TreeMenu {
    std::set<int> enabled;
    std::set<int> checked;
    std::vector<std::pair<int, QString>> typeEntries;   // command, text

    void enable(int command, bool on = true)
    {
        if (on)
            enabled.insert(command);
        else
            enabled.erase(command);
    }
    bool isEnabled(int command) const { return enabled.count(command) != 0; }
    bool isChecked(int command) const { return checked.count(command) != 0; }
};

// The user's side of a command. A function left empty answers as the user who cancels: no file
// name, no consent, no re-linking; a message goes nowhere.
struct TreeUi {
    std::function<QString(bool save)> askFileName;          // ".gce" files
    std::function<bool(const QString& question)> confirm;   // OK or Yes
    std::function<void(const QString& text)> message;
    std::function<bool(int pendingVariables)> relink;

    QString fileName(bool save) const { return askFileName ? askFileName(save) : QString(); }
    bool agrees(const QString& question) const { return confirm && confirm(question); }
    void tell(const QString& text) const
    {
        if (message)
            message(text);
    }
};

// The images of a tree control: an item's own icon goes in and its index becomes the item's image.
class TreeImageList {
public:
    // The image list's first entries are the model's own pictures; an added icon follows them.
    explicit TreeImageList(int builtInCount = 0) : m_builtIn(builtInCount) {}
    int add(const QImage& image)
    {
        m_added.push_back(image);
        return m_builtIn + static_cast<int>(m_added.size()) - 1;
    }
    int count() const { return m_builtIn + static_cast<int>(m_added.size()); }
    // An added image by its index; null for a built-in or unknown index.
    QImage image(int index) const
    {
        const int i = index - m_builtIn;
        return i >= 0 && i < static_cast<int>(m_added.size()) ? m_added[static_cast<size_t>(i)] : QImage();
    }

private:
    int m_builtIn;
    std::vector<QImage> m_added;
};

} // namespace tvk::mapping
