// Framing throughput: many short lines in large reads against one very long
// line in small reads. Scanning only the new bytes keeps the cost per byte of
// the long line close to that of the short lines.
#include "lineframer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

struct Result
{
    double nsPerByte;
    qint64 lines;
};

// Best of several rounds, so that a busy moment on the machine does not count.
Result measure(const QList<QByteArray> &reads, int rounds)
{
    qint64 totalBytes = 0;
    for (const QByteArray &read : reads)
        totalBytes += read.size();
    Result best{1e30, 0};
    for (int round = 0; round < rounds; ++round) {
        LineFramer framer;
        QString line;
        qint64 lines = 0;
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray &read : reads) {
            framer.append(read);
            while (framer.takeLine(line))
                ++lines;
        }
        const double ns = double(timer.nsecsElapsed());
        best.nsPerByte = std::min(best.nsPerByte, ns / double(totalBytes));
        best.lines = lines;
    }
    return best;
}

QList<QByteArray> cut(const QByteArray &stream, int readSize)
{
    QList<QByteArray> reads;
    for (int offset = 0; offset < stream.size(); offset += readSize)
        reads << stream.mid(offset, readSize);
    return reads;
}

} // namespace

int main()
{
#ifdef __GLIBC__
    // Keep freed buffers in the heap: otherwise every round maps fresh pages for
    // the long line, and on a virtual machine the page faults outweigh the framing.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
    // 150-byte lines (149 characters and the LF), 32 MiB in 64 KiB reads.
    QByteArray shortLine(149, 'a');
    shortLine.replace(0, 12, R"({"header":{")");
    shortLine.append('\n');
    QByteArray shortStream;
    while (shortStream.size() < 32 * 1024 * 1024)
        shortStream += shortLine;
    const Result shortLines = measure(cut(shortStream, 64 * 1024), 5);

    // One 8 MiB line in 4 KiB reads, its LF in the last one.
    QByteArray longStream(8 * 1024 * 1024, 'b');
    longStream.append('\n');
    const Result longLine = measure(cut(longStream, 4 * 1024), 5);

    const double ratio = longLine.nsPerByte / shortLines.nsPerByte;
    std::printf("short lines: 150-byte lines in 64 KiB reads: %8.1f MB/s (%.3f ns/byte, %lld lines)\n",
                1e3 / shortLines.nsPerByte, shortLines.nsPerByte, shortLines.lines);
    std::printf("long line:   one 8 MiB line in 4 KiB reads:  %8.1f MB/s (%.3f ns/byte, %lld line)\n",
                1e3 / longLine.nsPerByte, longLine.nsPerByte, longLine.lines);
    std::printf("cost per byte, long line / short lines: %.2f (target: at most 2) %s\n", ratio,
                ratio <= 2.0 ? "OK" : "MISSED");
    return ratio <= 2.0 ? 0 : 1;
}
