// Framing throughput: many short lines in large reads against one very long
// line in small reads. Scanning only the new bytes keeps the long line's cost
// linear; what it costs beyond the short lines goes to page faults of the
// fresh buffers the C library maps for it (bench/README.md).
#include "lineframer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int rounds = 9;

qint64 byteCount(const QList<QByteArray> &reads)
{
    qint64 total = 0;
    for (const QByteArray &read : reads)
        total += read.size();
    return total;
}

// One pass through a fresh framer, as the client's socket feeds it; ns per byte.
double frame(const QList<QByteArray> &reads, qint64 totalBytes, qint64 &lines)
{
    LineFramer framer;
    QString line;
    lines = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &read : reads) {
        framer.append(read);
        while (framer.takeLine(line))
            ++lines;
    }
    return double(timer.nsecsElapsed()) / double(totalBytes);
}

QList<QByteArray> cut(const QByteArray &stream, int readSize)
{
    QList<QByteArray> reads;
    for (int offset = 0; offset < stream.size(); offset += readSize)
        reads << stream.mid(offset, readSize);
    return reads;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    // 150-byte lines (149 characters and the LF), 32 MiB in 64 KiB reads.
    QByteArray shortLine(149, 'a');
    shortLine.replace(0, 12, R"({"header":{")");
    shortLine.append('\n');
    QByteArray shortStream;
    while (shortStream.size() < 32 * 1024 * 1024)
        shortStream += shortLine;
    const QList<QByteArray> shortReads = cut(shortStream, 64 * 1024);

    // One 8 MiB line in 4 KiB reads, its LF in the last one.
    QByteArray longStream(8 * 1024 * 1024, 'b');
    longStream.append('\n');
    const QList<QByteArray> longReads = cut(longStream, 4 * 1024);

    // Paired rounds: both workloads run back to back in each round, so that a
    // busy moment of the machine falls on both.
    std::vector<double> shortCosts, longCosts, ratios;
    qint64 shortLines = 0, longLines = 0;
    for (int round = 0; round < rounds; ++round) {
        const double shortCost = frame(shortReads, byteCount(shortReads), shortLines);
        const double longCost = frame(longReads, byteCount(longReads), longLines);
        shortCosts.push_back(shortCost);
        longCosts.push_back(longCost);
        ratios.push_back(longCost / shortCost);
    }

    const double shortCost = median(shortCosts), longCost = median(longCosts), ratio = median(ratios);
    std::printf("median of %d paired rounds\n", rounds);
    std::printf("short lines: 150-byte lines in 64 KiB reads: %8.1f MB/s (%.3f ns/byte, %lld lines)\n",
                1e3 / shortCost, shortCost, shortLines);
    std::printf("long line:   one 8 MiB line in 4 KiB reads:  %8.1f MB/s (%.3f ns/byte, %lld line)\n",
                1e3 / longCost, longCost, longLines);
    std::printf("cost per byte, long line / short lines: %.2f (range %.2f to %.2f)\n",
                ratio, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
