#pragma once
// The LON terminal QT6251 (type 6251, one channel): a node of a LON network that keeps up to eight
// network-variable images in its memory slots 0..7, one of them active.
//
// Channel 0, paged by R4:
//   page 2:  R49 firmware version, R50..R53 program ID of the active project (display order: low
//            and high byte of R53, R52, R51, R50), R60..R62 neuron ID
//   page 16: R32..R39 slot words (0x04MM: the slot holds a project of model MM, else 0),
//            R48/R49 command and parameter (taken without the code word; the command runs when R49
//            is written), R50/R51 download data (guarded by the R31 code word; one pair a step),
//            R52/R53 upload data (each read of the pair hands out the next one), R54 active slot
// Commands: 0x80E0 reset the neuron, 0x80F0 service pin, 0x0401 factory settings (slots 1..7
// emptied, slot 0 active), 0xCC55 make slot active, 0xCC0A start an upload, 0xCC00 start a
// download (refused for slot 0 and the active slot), 0xCCFF end a download with the checksum of
// the words sent: the slot takes the image only when the checksum, the length and the image's CRC
// hold. A transfer has 320 pairs when the firmware's high byte is below 0xB1 or it is 0xB1FF,
// else 576 (the image and the variable names).
//
// Options: "lonFirmware" (default 0xB200), "activeSlot" (default 0).
// Slot 0 holds the factory project "Factory" (one output of SNVT 95 named nvoSwitch, model 0).
#include <array>
#include <cstdint>
#include <utility>
#include <vector>
#include <QByteArray>

#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class Station;

class LonTerminal : public TerminalBehaviour {
public:
    static constexpr int kSlots = 8;
    static constexpr int kBufferBytes = 2304;

    explicit LonTerminal(Terminal& t);

    uint16_t firmware = 0xB200;
    std::array<uint16_t, 6> neuronId{0x1100, 0x3322, 0x5544, 0, 0, 0};
    std::array<QByteArray, kSlots> slotImages;   // the image of each slot; empty: no project
    int activeSlot = 0;
    // Every command written to R48/R49, in order.
    std::vector<std::pair<uint16_t, uint16_t>> commands;
    // The outcome of the last download end: true when the slot took the image.
    bool lastDownloadTaken = false;

    int pairs() const;
    uint16_t slotWord(int slot) const;

    void beforeRead(Terminal& t, int channel, int first, int count) override;
    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override;

    // The image of the factory project.
    static QByteArray factoryImage();
    static uint16_t imageCrc(const QByteArray& image);
    static uint16_t wordsChecksum(const QByteArray& bytes);

private:
    enum class Mode { Idle, Upload, Download };
    void execute(uint16_t command, uint16_t parameter);

    uint16_t m_command = 0;
    std::array<uint16_t, 2> m_data{};
    Mode m_mode = Mode::Idle;
    int m_slot = 0;
    int m_step = 0;
    QByteArray m_buffer;
};

// The first LON terminal of the station, or null.
LonTerminal* findLonTerminal(Station& station);

} // namespace tvk::sim
