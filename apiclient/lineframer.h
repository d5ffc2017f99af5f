#pragma once

#include <QByteArray>
#include <QString>

// Cuts a byte stream into LF-terminated lines and decodes each complete line
// as UTF-8, so that what a line says never depends on where the stream was cut.
// Each byte is scanned once, however the lines are split over the appends.
class LineFramer
{
public:
    static constexpr int defaultMaxLineLength = 16 * 1024 * 1024;

    explicit LineFramer(int maxLineLength = defaultMaxLineLength);

    void append(const QByteArray &bytes);

    // Takes the next complete line, without its LF; false when none is left.
    bool takeLine(QString &line);

    int pendingSize() const;

private:
    void dropOversizedTail();

    QByteArray m_bytes;
    int m_lineStart = 0;
    int m_scanPos = 0;
    int m_maxLineLength;
    // Set while the rest of a line that went over the cap is being skipped.
    bool m_discarding = false;
};
