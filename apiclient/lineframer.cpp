#include "lineframer.h"

#include <QtGlobal>
#include <cstring>

LineFramer::LineFramer(int maxLineLength)
    : m_maxLineLength(maxLineLength)
{
}

void LineFramer::append(const QByteArray &bytes)
{
    if (m_bytes.isEmpty())
        m_bytes = bytes;
    else
        m_bytes.append(bytes);
}

bool LineFramer::takeLine(QString &line)
{
    for (;;) {
        const char *data = m_bytes.constData();
        const int size = m_bytes.size();
        const void *lf = m_scanPos < size
                ? std::memchr(data + m_scanPos, '\n', size_t(size - m_scanPos))
                : nullptr;
        if (!lf) {
            m_bytes.remove(0, m_lineStart);
            m_lineStart = 0;
            m_scanPos = m_bytes.size();
            dropOversizedTail();
            return false;
        }

        const int end = int(static_cast<const char *>(lf) - data);
        const int start = m_lineStart;
        m_lineStart = m_scanPos = end + 1;

        const int length = end - start;
        if (m_discarding || length > m_maxLineLength) {
            if (!m_discarding)
                qWarning("Incoming line longer than %d bytes dropped", m_maxLineLength);
            m_discarding = false;
            continue;
        }
        line = QString::fromUtf8(data + start, length);
        return true;
    }
}

int LineFramer::pendingSize() const
{
    return m_bytes.size() - m_lineStart;
}

void LineFramer::dropOversizedTail()
{
    if (!m_discarding && m_bytes.size() <= m_maxLineLength)
        return;
    if (!m_discarding)
        qWarning("Incoming line longer than %d bytes dropped", m_maxLineLength);
    m_discarding = true;
    m_bytes.clear();
    m_scanPos = 0;
}
