#pragma once
// The base of every view: the view contract (RefreshData), the signal through which a view raises
// its events by name, and what every view shares: keeping what RefreshData received, reading the
// Params text, the scrolled container ScrolledWindow1 fitted to the view, and the common captions.
#include <cstdint>
#include <QVariantList>
#include <QWidget>

#include "interfaces/ViewContract.h"
#include "platform/xml/Xml.h"
#include "viewkit/Params.h"

namespace tvk {

class ScrolledWindow;
class StringTable;

class ViewBase : public QWidget, public IView {
    Q_OBJECT
public:
    explicit ViewBase(QWidget* parent = nullptr);
    // Lets no signal of the view's own controls reach the view once its own part is gone: the
    // widget's end hides them, and a button still held down (a jog key) is released then.
    ~ViewBase() override;

    // Raises an event of the view; the host closes the view's window on any event.
    void raiseEvent(const QString& name, const QVariantList& args = {});
    void raiseReqUnload() { raiseEvent(QString::fromLatin1(kEventReqUnload)); }

    // What the last RefreshData kept.
    const xml::Node& deviceNode() const { return m_deviceNode; }
    const DevComPtr& devCom() const { return m_devCom; }
    bool isOnline() const { return m_devCom != nullptr; }

    ScrolledWindow* scrolledWindow() const { return m_scrolledWindow; }

signals:
    void ObjectEvent(const QString& name, const QVariantList& args);

protected:
    // Keeps the device node and the device object for the view's lifetime (the object is borrowed).
    void keepRefreshArguments(const xml::Node& objDeviceNode, const DevComPtr& objDevCom);

    // The node's bus position (its attribute Pos); -1 when it has none.
    static int32_t devicePosition(const xml::Node& objDeviceNode);

    // Reads the Params text; a text that is malformed or not a Params text gives the defaults
    // (CompanyId 0, LanguageId 7, UserData empty, DisplayMode 0) and is reported in one line.
    Params readParams(const QVariant& userData);

    // Creates ScrolledWindow1, the container of all the view's controls; the base keeps it at the
    // view's top-left corner with the view's size.
    ScrolledWindow* createScrolledWindow();
    // Widens the controls whose text does not fit, once the captions and texts are set; the view
    // grows along.
    void fitControlsToText();
    // Fits ScrolledWindow1 to the view (called on every resize).
    virtual void ResizeScrolledWindow();

    // For language 9, sets the captions every view shares (cmdApply, cmdCancel, chkAllChannels,
    // lblPos, lblChannel, lblType) from the library's table; a missing control or id is skipped.
    int InitCommonCaptions(int32_t languageId, const StringTable& table);

    // A message box with OK: a device error (critical icon, no title) or a wrong input (no icon,
    // titled "Falsche Eingabe", in English "Wrong input").
    void tellUser(int32_t languageId, const QString& text, bool deviceError);

    void resizeEvent(QResizeEvent* event) override;

private:
    xml::Node m_deviceNode;
    DevComPtr m_devCom;
    ScrolledWindow* m_scrolledWindow = nullptr;
};

} // namespace tvk

// The steps a view of the register-view bases (terminal and coupler) gives, declared as overrides:
// InitControls, InitLanguage, DataToView and ViewToData.
#define TVK_REGISTER_VIEW_STEPS                     \
    void InitControls() override;                   \
    void InitLanguage(int32_t languageId) override; \
    void DataToView() override;                     \
    bool ViewToData() override
