#pragma once
// The coupler's service functions: six buttons, each sending one request to the coupler service
// object (set or abolish the write protection, reboot, checksum, terminal-bus reset, factory
// settings), and a status field of two lines: the request, then its outcome. The status lines are
// English in both languages. The factory settings are asked for first, in the view's language. The
// requests run off the window's thread.
#include <memory>

#include "interfaces/Service.h"
#include "viewkit/ViewBase.h"

class QLabel;

namespace tvk::term::coupler {

class Functions : public ViewBase {
    Q_OBJECT
public:
    explicit Functions(QWidget* parent = nullptr);
    ~Functions() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The two status lines for a request and its outcome (plain rules, used by the view).
    static QString requestLine(int index);
    static QString outcomeLine(int index, int32_t result, int32_t checksum);
    static QString failureLine(const QString& error);
    // The question before the factory settings, naming what is lost (German unless english).
    static QString factorySettingsQuestion(bool english);

    void cmdFunctionReq_Click(int index);

private:
    void InitLanguage();
    void setButtonsEnabled(bool enabled);

    std::shared_ptr<IService> m_service;
    int32_t m_languageId = 7;
    QString m_userData;
    QLabel* m_label1 = nullptr;
};

} // namespace tvk::term::coupler
