// The address changes of the DALI main view: single assignment and the address change with what a
// stopped change leaves behind.
#include "views/dali/main/Addressing.h"

#include <map>

#include "viewkit/ReportLine.h"
#include "views/dali/main/AddressingRun.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

using Icon = forms::MsgBox::Icon;

// ---------------------------------------------------------------------------------------------
// Single assignment and address change

namespace {

uint8_t shortAddressByte(int address)
{
    return address == 255 ? 255 : static_cast<uint8_t>((fShiftLeft(address, 1) | 1) & 0x7F);
}

} // namespace

void singleAssignment(const AddressingContext& ctx, int address)
{
    ctx.beginRun();
    const bool stored = ctx.send(cmd::Dtr, shortAddressByte(address)) == kOk;
    ctx.send(cmd::StoreDtrAsShortAddress, 0);
    int16_t r = kNoAnswer;
    uint8_t answer = 0;
    if (address != 255) {
        ctx.send(cmd::QueryBallast, 0, kShort, static_cast<int16_t>(address));
        r = ctx.receive(answer);
    }
    // A station that did not answer tells nothing of the line: the list stays as it was. Once the
    // store was sent, the devices may have taken the address all the same, and that is said.
    if (ctx.silence != kOk && stored && !ctx.told) {
        ctx.told = true;
        ctx.say(stationSilentText(ctx.silence) + QStringLiteral("\r\n")
                    + (address == 255 ? daliText(5920) : daliText(5919).arg(address)) + QLatin1Char('.'),
                daliText(5113), Icon::Critical);
    }
    if (ctx.stopped())
        return;
    ctx.devices->clear();
    // A device answers QUERY BALLAST with YES (0xFF); any other byte is no device. A garbled or
    // colliding answer is several devices at the address.
    if (r == kOk && answer == 0xFF)
        ctx.devices->add(KnownDevices::at(address, false));
    else if (r == kCorruptFrame || r == kCollision)
        ctx.devices->add(KnownDevices::at(address, true));
}

ChangeAddresses::Stored ChangeAddresses::changeAddr(int from, int to)
{
    if (m_ctx.send(cmd::Dtr, shortAddressByte(to)) != kOk)
        return Stored::No;   // the store was not sent
    // A store whose answer was lost may have gone out on the line all the same.
    return m_ctx.send(cmd::StoreDtrAsShortAddress, 0, kShort, static_cast<int16_t>(from)) == kOk ? Stored::Yes : Stored::Maybe;
}

namespace {

QString addressText(int address)
{
    return address == 255 ? daliText(5912) : QString::number(address);
}

} // namespace

// One move: the device at from goes to the free address, the device at to (other, when known)
// to from, and the first from the free address to to. The records follow each store the station
// took; a store it may have taken leaves both addresses in the record.
void ChangeAddresses::move(clsDevice& device, clsDevice* other, int from, int to)
{
    m_changed = true;
    Stored s = changeAddr(from, m_free);
    if (s == Stored::Maybe)
        device.m_nMaybeShortAddress = static_cast<int16_t>(m_free);
    if (s != Stored::Yes)
        return;
    device.m_nShortAddress = static_cast<int16_t>(m_free);
    s = changeAddr(to, from);
    if (s == Stored::Maybe && other)
        other->m_nMaybeShortAddress = static_cast<int16_t>(from);
    if (s != Stored::Yes)
        return;
    if (other)
        other->m_nShortAddress = static_cast<int16_t>(from);
    s = changeAddr(m_free, to);
    if (s == Stored::Maybe)
        device.m_nMaybeShortAddress = static_cast<int16_t>(to);
    if (s != Stored::Yes)
        return;
    device.m_nShortAddress = static_cast<int16_t>(to);
}

// Keys the records by their short addresses again; the conflict flags go along.
void ChangeAddresses::rekey()
{
    const std::vector<clsDevice> all = m_ctx.devices->list();
    m_ctx.devices->clear();
    for (const clsDevice& d : all)
        m_ctx.devices->add(d);
}

// Asks where each device that a stopped run left at one of two addresses answers: at the address
// it may have moved to, else at the one it had. A device that answers at neither is taken from the
// list, and that is said.
void ChangeAddresses::settle()
{
    const auto answers = [this](int address) {
        m_ctx.send(cmd::QueryBallast, 0, kShort, static_cast<int16_t>(address));
        uint8_t answer = 0;
        const int16_t r = m_ctx.receive(answer);
        return r == kOk || r == kCorruptFrame || r == kCollision;
    };
    for (clsDevice* d : m_ctx.devices->records()) {
        if (!d->uncertain())
            continue;
        const int had = d->m_nShortAddress;
        const int maybe = d->m_nMaybeShortAddress;
        // Another record there means the address is no longer this device's alone.
        const bool maybeOwn = maybe != 255 && !m_ctx.devices->find(maybe);
        const bool there = maybeOwn && answers(maybe);
        const bool stayed = !there && m_ctx.silence == kOk && answers(had);
        if (m_ctx.silence != kOk)
            return;   // the record keeps both addresses
        m_changed = true;
        d->m_nMaybeShortAddress = -1;
        if (there) {
            d->m_nShortAddress = static_cast<int16_t>(maybe);
        } else if (!stayed) {
            d->m_nShortAddress = -1;   // taken from the list below
            if (maybe != 255)
                m_ctx.say(daliText(5918).arg(had).arg(maybe) + QLatin1Char('.'), daliText(5112), Icon::Exclamation);
        }
    }
    const std::vector<clsDevice> all = m_ctx.devices->list();
    m_ctx.devices->clear();
    for (const clsDevice& d : all)
        if (d.m_nShortAddress >= 0)
            m_ctx.devices->add(d);
}

QStringList ChangeAddresses::moved() const
{
    std::map<int, QString> changes;
    for (const clsDevice& d : m_ctx.devices->list())
        if (d.m_nRunStartAddress >= 0 && d.m_nRunStartAddress != d.m_nShortAddress)
            changes[d.m_nRunStartAddress] = QString::number(d.m_nShortAddress);
    for (int address : m_removed)
        changes[address] = addressText(255);
    QStringList out;
    for (const auto& [from, to] : changes)
        out << QString::number(from) + QStringLiteral(" \u2192 ") + to;
    return out;
}

QString ChangeAddresses::stopReport() const
{
    const QStringList changed = moved();
    QString text;
    for (const clsDevice& d : m_ctx.devices->list()) {
        if (!d.uncertain())
            continue;
        text += QStringLiteral("\r\n");
        text += d.m_nMaybeShortAddress == 255 ? daliText(5914).arg(d.m_nShortAddress)
                                              : daliText(5913).arg(d.m_nShortAddress).arg(d.m_nMaybeShortAddress);
        text += QStringLiteral("; ") + daliText(5915) + QLatin1Char('.');
    }
    text += QStringLiteral("\r\n");
    text += changed.isEmpty() ? daliText(5917) + QLatin1Char('.')
                              : daliText(5916) + QStringLiteral(": ") + changed.join(QStringLiteral(", ")) + QLatin1Char('.');
    return text;
}

bool ChangeAddresses::step(bool start, bool stop)
{
    const bool ended = run(start, stop);
    if (m_ctx.silence != kOk && !m_ctx.told && m_state != 0) {
        // The stop names where each device may answer now and the moves that were taken, and the
        // list shows it.
        m_ctx.told = true;
        m_ctx.done();
        m_changed = false;
        m_ctx.say(stationSilentText(m_ctx.silence) + stopReport(), daliText(5113), Icon::Critical);
        m_state = 0;
        return true;
    }
    return endsOnSilence(m_ctx, m_state) || ended;
}

bool ChangeAddresses::run(bool start, bool stop)
{
    m_state = enteredDaliState(m_state, start, stop);
    if (m_state == 10)
        m_ctx.beginRun();
    switch (m_state) {
    case 0:
        return false;
    case 10: {
        int counters[64] = {};
        for (const clsDevice& d : m_ctx.devices->list()) {
            if (d.m_nNewShortAddress < 0 || d.m_nNewShortAddress > 63)
                continue;
            if (++counters[d.m_nNewShortAddress] == 2) {
                m_ctx.say(daliText(5104) + QStringLiteral(": ") + QString::number(d.m_nNewShortAddress), daliText(5112),
                          Icon::Exclamation);
                m_state = 0;
                return true;
            }
        }
        m_noFreeAddress = false;
        m_changed = false;
        m_removed.clear();
        for (clsDevice* d : m_ctx.devices->records())
            d->m_nRunStartAddress = -1;
        m_ctx.show(daliText(5106) + QStringLiteral("..."));
        m_state = 15;
        return false;
    }
    case 15:
        // A device a stopped run left at one of two addresses is found first.
        settle();
        if (m_ctx.silence != kOk)
            return false;
        // What the stop reports as changed is measured from here.
        for (clsDevice* d : m_ctx.devices->records())
            d->m_nRunStartAddress = d->m_nShortAddress;
        m_state = 20;
        return false;
    case 20:
        for (const clsDevice& d : m_ctx.devices->list()) {
            if (d.m_nNewShortAddress == 255 && d.m_nShortAddress >= 0 && d.m_nShortAddress <= 63) {
                m_changed = true;
                const Stored s = changeAddr(d.m_nShortAddress, 255);
                if (s == Stored::Yes) {
                    m_ctx.devices->remove(d.m_nShortAddress);
                    m_removed.push_back(d.m_nShortAddress);
                } else {
                    if (s == Stored::Maybe)
                        m_ctx.devices->find(d.m_nShortAddress)->m_nMaybeShortAddress = 255;
                    return false;   // the station fell silent
                }
            }
        }
        m_ctx.show(daliText(5108) + QStringLiteral("..."));
        m_state = 30;
        return false;
    case 30: {
        m_free = -1;
        for (int a = 63; a >= 0 && m_free < 0 && m_ctx.silence == kOk; --a) {
            m_ctx.send(cmd::QueryBallast, 0, kShort, static_cast<int16_t>(a));
            uint8_t answer = 0;
            if (m_ctx.silence != kOk || m_ctx.note(m_ctx.link->ReceiveDALIData(answer, nullptr)) != kNoAnswer)
                continue;
            bool wanted = false;
            for (const clsDevice& d : m_ctx.devices->list())
                wanted = wanted || d.m_nNewShortAddress == a;
            if (!wanted)
                m_free = a;
        }
        if (m_ctx.silence != kOk)
            return false;   // the station went silent: no free address is known
        if (m_free >= 0) {
            m_ctx.show(daliText(5109) + QStringLiteral("..."));
            m_state = 40;
        } else {
            m_ctx.say(daliText(5110) + QLatin1Char('!'), daliText(5112), Icon::Exclamation);
            m_noFreeAddress = true;
            m_state = 900;
        }
        return false;
    }
    case 40: {
        bool moved = false;
        for (clsDevice* d : m_ctx.devices->records()) {
            const int from = d->m_nShortAddress;
            const int to = d->m_nNewShortAddress;
            if (from == to || from < 0 || from > 63 || to < 0 || to > 63)
                continue;
            move(*d, m_ctx.devices->find(to), from, to);
            moved = true;
            break;
        }
        rekey();
        if (m_ctx.silence != kOk)
            return false;
        if (moved) {
            m_state = 30;
        } else {
            m_ctx.done();
            if (m_ctx.changeFeedback)
                m_ctx.changeFeedback();
            m_state = 900;
        }
        return false;
    }
    case 900:
        if (!m_noFreeAddress)
            m_ctx.say(daliText(5111) + QLatin1Char('!'), daliText(5098), Icon::Information);
        m_changed = false;
        m_state = 0;
        return true;
    case 1000:
        // A run ended between its moves: the list shows the addresses the records hold now.
        if (m_changed)
            m_ctx.done();
        m_changed = false;
        m_state = 0;
        return false;
    default:
        m_state = 0;
        return true;
    }
}

} // namespace tvk::dali
