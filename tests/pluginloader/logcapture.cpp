/*
 * Routes Qt messages to the active LogCapture's list for as long as it exists, then puts back the
 * handler it replaced.
 */
#include "logcapture.h"

namespace {
// The handler is a plain function, so it reaches the capture's list through this pointer; null
// means no capture is active.
QStringList *currentLines = nullptr;
}

LogCapture::LogCapture()
{
    currentLines = &m_lines;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    currentLines = nullptr;
}

void LogCapture::handle(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (currentLines)
        currentLines->append(QString::fromUtf8(context.category ? context.category : "") +
                             QStringLiteral(": ") + message);
}
