// Fuzz target for the incoming path: host bytes through the line framing and
// into MessageGenerator::onMessageReceived, cut into reads as the input says.
#include "lineframer.h"
#include "messagegenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

int argc = 1;
char programName[] = "fuzz_incoming";
char *argv[] = {programName, nullptr};

// The generator's socket wants an application object; the log is silenced for speed.
struct Environment
{
    Environment()
        : handlerInstalled((qInstallMessageHandler(&dropMessage), true))
        , app(argc, argv)
    {
    }
    bool handlerInstalled;
    QCoreApplication app;
    // Kept across inputs: it holds no state of its own between lines.
    MessageGenerator generator;
};

// A small cap so that the oversized-line path is reached by short inputs.
constexpr int fuzzMaxLineLength = 64;

QStringList frameAll(LineFramer &framer, const QByteArray &bytes)
{
    QStringList lines;
    framer.append(bytes);
    QString line;
    while (framer.takeLine(line))
        lines << line;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Environment environment;
    if (size == 0)
        return 0;

    // The first byte chooses the read sizes and the ignore switch; the rest is the stream.
    const uint8_t control = data[0];
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int readSize = 1 + (control >> 1) % 37;

    LineFramer whole(fuzzMaxLineLength);
    const QStringList expected = frameAll(whole, stream);

    MessageGenerator &generator = environment.generator;
    generator.setIgnoreMessage(control & 1);
    LineFramer framer(fuzzMaxLineLength);
    QStringList lines;
    for (int offset = 0; offset < stream.size(); offset += readSize) {
        const QStringList taken = frameAll(framer, stream.mid(offset, readSize));
        for (const QString &line : taken)
            generator.onMessageReceived(line);
        lines += taken;
    }

    // What a line says must not depend on how the stream was cut into reads.
    if (lines != expected || framer.pendingSize() != whole.pendingSize()
            || framer.pendingSize() > fuzzMaxLineLength)
        std::abort();
    return 0;
}
