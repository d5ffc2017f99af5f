#pragma once

#include <QByteArray>
#include <QString>

// Cuts a byte stream into LF-terminated lines and decodes each complete line
// as UTF-8, so that what a line says never depends on where the stream was cut.
// A byte-order mark is dropped only at the start of the stream; one at the
// start of a later line is the sender's text and kept.
// Each byte is scanned once, however the lines are split over the appends.
class LineFramer
{
public:
    static constexpr int defaultMaxLineLength = 16 * 1024 * 1024;

    enum class Taken { Nothing, Line, Dropped };

    explicit LineFramer(int maxLineLength = defaultMaxLineLength);

    int maxLineLength() const { return m_maxLineLength; }
    // Applies from the next line on.
    void setMaxLineLength(int bytes) { m_maxLineLength = bytes; }

    void append(const QByteArray &bytes);

    // The next complete line, without its LF, in line; or Dropped for a line
    // longer than the cap, whose length droppedLength() then gives.
    Taken take(QString &line);
    // Takes the next complete line, passing over dropped ones; false when none is left.
    bool takeLine(QString &line);

    // Once take() has found nothing: the unfinished tail (Line, or Dropped
    // when it is already over the cap), after which the framer starts afresh.
    Taken takeUnfinished(QString &line);

    qint64 droppedLength() const { return m_droppedLength; }
    int pendingSize() const;

private:
    void dropOversizedTail();
    QString decode(int start, int length);

    QByteArray m_bytes;
    int m_lineStart = 0;
    int m_scanPos = 0;
    int m_maxLineLength;
    // Set while the rest of a line that went over the cap is being skipped.
    bool m_discarding = false;
    // Bytes of that line skipped so far.
    qint64 m_discarded = 0;
    qint64 m_droppedLength = 0;
    // No line has been taken or dropped since the stream began.
    bool m_atStreamStart = true;
};
