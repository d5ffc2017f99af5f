/*
 * Drains a bound UDP socket and checks each datagram as RTP carrying H.264. check validates the
 * fixed header, counts a frame for each set marker bit and splits the payload into NAL units.
 * checkNalUnit turns the first sequence parameter set into a picture size through rbsp, BitReader
 * and spsPictureSize. Only the first fault is kept, tagged with the 1-based number of its
 * datagram. waitForFrames and staysSilentFor wait on readyRead through a QSignalSpy, and clear
 * resets the counters and discards what is queued so later checks start fresh.
 */
#include "rtpreceiver.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>

#include <optional>

namespace {

// Reads the bits of an H.264 RBSP (emulation-prevention bytes already removed).
class BitReader
{
public:
    explicit BitReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // True once any read ran past the end; from then on every read gives 0 bits, so callers may
    // read on and check once at the end.
    bool failed() const { return m_failed; }

    uint bit()
    {
        if (m_position >= m_bytes.size() * 8) {
            m_failed = true;
            return 0;
        }
        // Bits are taken most significant first: position 10 is byte 1 shifted right by 7 - 2 = 5.
        const uint value = (uchar(m_bytes.at(m_position / 8)) >> (7 - m_position % 8)) & 1;
        ++m_position;
        return value;
    }

    uint bits(int count)
    {
        uint value = 0;
        while (count-- > 0)
            value = (value << 1) | bit();
        return value;
    }

    // Exp-Golomb code: n leading zeros, the 1 that ends them, then n bits, giving 2^n - 1 plus
    // those bits; for 00111, n = 2 and the bits are 11, so 3 + 3 = 6.
    uint ue()
    {
        int zeros = 0;
        while (!bit() && !m_failed && zeros < 32)
            ++zeros;
        return (1u << zeros) - 1 + bits(zeros);
    }

    // Maps the unsigned code to alternating signs: 0 gives 0, 1 gives 1, 2 gives -1, 3 gives 2 and
    // 6 gives -3.
    int se()
    {
        const uint code = ue();
        return (code & 1) ? int((code + 1) / 2) : -int(code / 2);
    }

private:
    QByteArray m_bytes;
    int m_position = 0;
    bool m_failed = false;
};

// Drops byte 0 and each 03 that follows two zero bytes, so 00 00 03 01 becomes 00 00 01; the zero
// count restarts after a removal, so a second 03 right after it is kept as data.
QByteArray rbsp(const QByteArray &unit)
{
    QByteArray out;
    int zeros = 0;
    for (int i = 1; i < unit.size(); ++i) { // byte 0 is the NAL header
        const char byte = unit.at(i);
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        out.append(byte);
    }
    return out;
}

// Only moves the reader past a scaling list: once a delta makes next 0, no further deltas are read
// for this list.
void skipScalingList(BitReader &reader, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0)
            next = (last + reader.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// Gives the cropped luma size, or nothing if the bits ran out; profiles in the list carry chroma
// format, bit depths and scaling matrices first, others keep chroma format 1 (4:2:0).
std::optional<QSize> spsPictureSize(const QByteArray &unit)
{
    BitReader reader(rbsp(unit));
    const uint profile = reader.bits(8);
    reader.bits(16); // constraint flags, level
    reader.ue();     // seq_parameter_set_id
    uint chromaFormat = 1;
    static const QVector<uint> highProfiles = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (highProfiles.contains(profile)) {
        chromaFormat = reader.ue();
        if (chromaFormat == 3)
            reader.bit();
        reader.ue();
        reader.ue();
        reader.bit();
        if (reader.bit()) {
            // Eight lists, or twelve with chroma format 3; the first six hold 16 entries, the rest
            // 64.
            for (int i = 0; i < (chromaFormat != 3 ? 8 : 12); ++i) {
                if (reader.bit())
                    skipScalingList(reader, i < 6 ? 16 : 64);
            }
        }
    }
    reader.ue(); // log2_max_frame_num_minus4
    const uint pocType = reader.ue();
    if (pocType == 0) {
        reader.ue();
    } else if (pocType == 1) {
        reader.bit();
        reader.se();
        reader.se();
        const uint cycle = reader.ue();
        // The failed check ends the loop when the count itself was read from bits past the end.
        for (uint i = 0; i < cycle && !reader.failed(); ++i)
            reader.se();
    }
    reader.ue(); // max_num_ref_frames
    reader.bit();
    const uint widthInMbs = reader.ue() + 1;
    const uint heightInMapUnits = reader.ue() + 1;
    const uint frameMbsOnly = reader.bit();
    if (!frameMbsOnly)
        reader.bit();
    reader.bit();
    uint cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (reader.bit()) {
        cropLeft = reader.ue();
        cropRight = reader.ue();
        cropTop = reader.ue();
        cropBottom = reader.ue();
    }
    if (reader.failed())
        return std::nullopt;
    // Crops count in chroma units: 80 and 45 units of 4:2:0 progressive give 1280x720, while 68
    // height units with cropBottom 4 give 1088 - 4 * 2 = 1080; with frameMbsOnly 0 both the height
    // and the vertical unit double.
    const uint cropUnitX = chromaFormat == 0 || chromaFormat == 3 ? 1 : 2;
    const uint cropUnitY = (chromaFormat == 1 ? 2 : 1) * (2 - frameMbsOnly);
    return QSize(int(widthInMbs * 16 - (cropLeft + cropRight) * cropUnitX),
                 int((2 - frameMbsOnly) * heightInMapUnits * 16 - (cropTop + cropBottom) * cropUnitY));
}

} // namespace

// Port 0 lets the system pick a free port, which port() reports.
RtpReceiver::RtpReceiver(const QHostAddress &address)
{
    m_socket.bind(address, 0);
}

bool RtpReceiver::waitForFrames(int frames, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QSignalSpy arrived(&m_socket, &QUdpSocket::readyRead);
    // Each pass drains what is queued, then waits on readyRead only for the time left, so the
    // whole call stays within timeoutMs.
    for (;;) {
        readPending();
        // Both are needed: enough ended frames alone could arrive before any sequence parameter
        // set.
        if (m_pictureSize.isValid() && m_frames >= frames)
            return true;
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        arrived.wait(int(left));
    }
}

void RtpReceiver::clear()
{
    while (m_socket.hasPendingDatagrams())
        m_socket.receiveDatagram();
    m_datagrams = 0;
    m_frames = 0;
    m_fault.clear();
    m_pictureSize = QSize();
}

bool RtpReceiver::staysSilentFor(int ms)
{
    QSignalSpy arrived(&m_socket, &QUdpSocket::readyRead);
    // Datagrams already queued count as arrivals, so the queue is checked before and after the
    // wait as well as the signal.
    return !m_socket.hasPendingDatagrams() && !arrived.wait(ms) && !m_socket.hasPendingDatagrams();
}

void RtpReceiver::readPending()
{
    while (m_socket.hasPendingDatagrams())
        check(m_socket.receiveDatagram().data());
}

void RtpReceiver::check(const QByteArray &datagram)
{
    // Counted before any check, so fault messages number datagrams from 1.
    ++m_datagrams;
    auto fault = [&](const char *what) {
        if (m_fault.isEmpty())
            m_fault = QStringLiteral("datagram %1: %2").arg(m_datagrams).arg(QLatin1String(what));
    };
    // Twelve bytes of fixed header plus at least one payload byte.
    if (datagram.size() < 13)
        return fault("too short for RTP");
    const uchar first = uchar(datagram.at(0));
    const uchar second = uchar(datagram.at(1));
    if (first >> 6 != 2)
        return fault("not RTP version 2");
    if ((second & 0x7f) != 96)
        return fault("payload type is not 96");
    // The marker counts as an ended frame before the later checks, so a datagram with a fault can
    // still add a frame.
    if (second & 0x80)
        ++m_frames;
    // Each CSRC counted in the low four bits adds 4 bytes: a count of 2 puts the payload at byte
    // 20.
    const int headerSize = 12 + 4 * (first & 0x0f);
    if (first & 0x10)
        return fault("unexpected header extension");
    if (datagram.size() <= headerSize)
        return fault("no payload");

    const QByteArray payload = datagram.mid(headerSize);
    const uchar indicator = uchar(payload.at(0));
    if (indicator & 0x80)
        return fault("forbidden bit set in NAL header");
    const int type = indicator & 0x1f;
    if (type >= 1 && type <= 23) {
        checkNalUnit(payload);
    } else if (type == 24) { // STAP-A: 16-bit sizes before each unit
        // Starts after the aggregation header byte; a lone trailing byte, too short for a size,
        // ends the loop without a fault.
        for (int at = 1; at + 2 <= payload.size();) {
            const int size = (uchar(payload.at(at)) << 8) | uchar(payload.at(at + 1));
            if (size == 0 || at + 2 + size > payload.size())
                return fault("broken STAP-A");
            checkNalUnit(payload.mid(at + 2, size));
            at += 2 + size;
        }
    } else if (type == 28) { // FU-A: sets are small enough never to be fragmented
        if (payload.size() < 2)
            return fault("broken FU-A");
    } else {
        return fault("not an H.264 NAL unit type of RTP");
    }
}

void RtpReceiver::checkNalUnit(const QByteArray &unit)
{
    // Only the first readable set gives the size; an unreadable one leaves it invalid, so the next
    // set is tried, and later sets are not parsed at all.
    if ((uchar(unit.at(0)) & 0x1f) == 7 && !m_pictureSize.isValid()) {
        if (const std::optional<QSize> size = spsPictureSize(unit))
            m_pictureSize = *size;
        else if (m_fault.isEmpty())
            m_fault = QStringLiteral("datagram %1: unreadable sequence parameter set").arg(m_datagrams);
    }
}
