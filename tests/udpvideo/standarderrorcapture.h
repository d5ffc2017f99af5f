/*
 * Points std::cerr at a string stream from construction until destruction, so a test can compare
 * what was written, line by line.
 */
#pragma once

#include <QStringList>

#include <iostream>
#include <sstream>

// Collects what is written to std::cerr while it lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture() : m_previous(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~StandardErrorCapture() { std::cerr.rdbuf(m_previous); }

    QStringList lines() const
    {
        return QString::fromStdString(m_text.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Declared before m_previous, so it already exists when the constructor hands its buffer to
    // std::cerr.
    std::ostringstream m_text;
    std::streambuf *m_previous;
};
