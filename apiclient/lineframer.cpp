/*
 * Keeps appended bytes in one buffer and hands out LF-terminated lines one at a time. take() scans
 * only bytes not searched before and returns each complete line decoded. A line over the cap comes
 * back as Dropped, with its length. The buffer is compacted only when no LF is left, and a tail
 * over the cap is thrown away while the rest of its line is still counted. takeUnfinished() ends a
 * stream and resets every field.
 */
#include "lineframer.h"

#include <QtGlobal>
#include <cstring>

LineFramer::LineFramer(int maxLineLength)
    : m_maxLineLength(maxLineLength)
{
}

void LineFramer::append(const QByteArray &bytes)
{
    // An empty buffer takes the incoming array as is, sharing its data instead of copying into
    // fresh storage.
    if (m_bytes.isEmpty())
        m_bytes = bytes;
    else
        m_bytes.append(bytes);
}

LineFramer::Taken LineFramer::take(QString &line)
{
    const char *data = m_bytes.constData();
    const int size = m_bytes.size();
    const void *lf = m_scanPos < size
            ? std::memchr(data + m_scanPos, '\n', size_t(size - m_scanPos))
            : nullptr;
    // With no LF left, taken lines are cut off the front and the next scan resumes at the end;
    // e.g. "ab\ncd" with m_lineStart 3 becomes "cd" with m_scanPos 2.
    if (!lf) {
        m_bytes.remove(0, m_lineStart);
        m_lineStart = 0;
        m_scanPos = m_bytes.size();
        dropOversizedTail();
        return Taken::Nothing;
    }

    const int end = int(static_cast<const char *>(lf) - data);
    const int start = m_lineStart;
    m_lineStart = m_scanPos = end + 1;

    const int length = end - start;
    // Dropped when the line ends while skipping, counting skipped bytes plus those since, or when
    // its own bytes exceed the cap; a skipped line already warned.
    if (m_discarding || length > m_maxLineLength) {
        m_atStreamStart = false;
        if (!m_discarding)
            qWarning("Incoming line longer than %d bytes dropped", m_maxLineLength);
        m_droppedLength = m_discarded + length;
        m_discarded = 0;
        m_discarding = false;
        return Taken::Dropped;
    }
    line = decode(start, length);
    return Taken::Line;
}

bool LineFramer::takeLine(QString &line)
{
    for (;;) {
        const Taken taken = take(line);
        if (taken != Taken::Dropped)
            return taken == Taken::Line;
    }
}

LineFramer::Taken LineFramer::takeUnfinished(QString &line)
{
    const int length = pendingSize();
    Taken taken = Taken::Nothing;
    if (m_discarding) {
        m_droppedLength = m_discarded + length;
        taken = Taken::Dropped;
    } else if (length > 0) {
        line = decode(m_lineStart, length);
        taken = Taken::Line;
    }
    m_bytes.clear();
    m_lineStart = m_scanPos = 0;
    m_atStreamStart = true;
    m_discarding = false;
    m_discarded = 0;
    return taken;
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
    m_atStreamStart = false;
    m_discarding = true;
    m_discarded += m_bytes.size();
    m_bytes.clear();
    m_scanPos = 0;
}

QString LineFramer::decode(int start, int length)
{
    const char *bytes = m_bytes.constData() + start;
    const bool atStreamStart = m_atStreamStart;
    m_atStreamStart = false;
    // fromUtf8 drops one mark at the start of what it decodes, which only the
    // start of the stream may lose.
    QString text = QString::fromUtf8(bytes, length);
    if (!atStreamStart && length >= 3 && uchar(bytes[0]) == 0xef && uchar(bytes[1]) == 0xbb
        && uchar(bytes[2]) == 0xbf)
        text.prepend(QChar(0xfeff));
    return text;
}
