#pragma once
// One I/O terminal of a coupler: its type word, its catalogue description and one variable group
// per channel with the channel's process variables, built from the description.
#include <memory>
#include <vector>

#include "services/mapping/model/VarGrpDef.h"

namespace tvk::mapping {

class CouplerDef;
class TermDesc;

class TermDef : public TreeItem {
public:
    // englishOnly: the terminal uses the English texts whatever the application's language.
    TermDef(CouplerDef* coupler, uint32_t typeWord, const QString& name, const QString& comment, int englishOnly);
    // An empty terminal that an archive fills.
    TermDef();
    ~TermDef() override;

    uint32_t typeWord = 0;
    TermDesc* description = nullptr;
    int fieldbusIndex = 0;
    int languageIndex = 0;

    QString className() const override { return QStringLiteral("CTermDef"); }
    void serialize(Archive& ar) override;
    bool acceptsSibling(const TreeItem& item) const override;
    IdMap* idMap() override;
    // The descriptions the terminal's type may be exchanged for (same fieldbus support, table-9
    // word and group, another type word), in catalogue order.
    std::vector<TermDesc*> typeCandidates() const;
    // Takes the candidate's type: the abbreviation in the name, the type word and the description.
    void exchangeType(TermDesc* candidate);
    // The context menu offers the candidates (in the application's language) under the exchange
    // command; a candidate's command takes its type. Other commands are the base's.
    void updateMenu(TreeMenu& menu) override;
    void onCommand(int command, int value, const TreeUi& ui) override;
    void updateItem(int flag) override;
    // Places the channels' variables in the coupler's image from the description's layout.
    void assignOffsets();
    const std::vector<std::unique_ptr<VarGrpDef>>& channels() const { return m_channels; }
    CouplerDef* coupler() const;
    uint32_t typeNumber() const { return typeWord & 0xFFFFFFu; }
    uint32_t subType() const { return typeWord >> 24; }

private:
    void convertOldLayouts(int version);
    void correctBits();
    void regroupForDeviceNet();
    VarDef* variableAt(int channel, int index) const;
    std::vector<std::unique_ptr<VarGrpDef>> m_channels;
    // The candidates' type words as the menu last offered them (looked up again when chosen).
    std::vector<uint32_t> m_menuCandidates;
};

// Byte strings as text: two upper-case hexadecimal digits per byte, separated by one blank.
QString bytesToHexText(const uint8_t* bytes, int count);
int hexTextByteCount(const QString& text);
// False (buffer unchanged) when the text holds more bytes than size; else size becomes the count.
bool hexTextToBytes(const QString& text, uint8_t* buffer, int& size);

} // namespace tvk::mapping
