/*
 * While a LogCapture is alive, Qt messages are routed into two static parallel lists, one of texts
 * and one of types. Destroying it restores the earlier handler and clears the filter rules.
 */
#include "logcapture.h"

#include <QLoggingCategory>
#include <cstring>

QStringList LogCapture::s_lines;
QList<QtMsgType> LogCapture::s_types;

LogCapture::LogCapture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
    clear();
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
}

QStringList LogCapture::lines(QtMsgType type) const
{
    QStringList result;
    for (int i = 0; i < s_lines.size(); ++i) {
        if (s_types.at(i) == type)
            result << s_lines.at(i);
    }
    return result;
}

void LogCapture::clear()
{
    s_lines.clear();
    s_types.clear();
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // Messages from any named category other than "default" are dropped, and a message without a
    // category is kept.
    if (context.category && std::strcmp(context.category, "default") != 0)
        return;
    s_lines << msg;
    s_types << type;
}
