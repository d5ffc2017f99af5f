#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the messages that our own code writes to the "default" category,
// with debug output switched on (Debian's Qt hides it otherwise).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const { return s_lines; }
    QStringList lines(QtMsgType type) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg);

    static QStringList s_lines;
    static QList<QtMsgType> s_types;
    QtMessageHandler m_previous;
};
