/*
 * Routes the Qt message log through one static handler to the capture held in current. Kept
 * messages become entries, and the others go on to the handler that was installed before. The
 * constructor switches on default debug output and installs the handler; the destructor puts the
 * old handler back and clears the filter rules.
 */
#include "logcapture.h"

#include <QLoggingCategory>

namespace {
LogCapture *current = nullptr;
}

LogCapture::LogCapture()
    : LogCapture(Filter())
{
}

LogCapture::LogCapture(Filter keep)
    : m_keep(std::move(keep))
{
    // Replaces any filter rules set earlier in code; the destructor clears them with an empty
    // string.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
    current = this;
    // current is set first, so a message logged as the handler goes in finds the capture.
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    current = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

QStringList LogCapture::lines(QtMsgType type) const
{
    return select([type](const Entry &entry) {
        return entry.type == type && entry.category == QLatin1String("default");
    });
}

QStringList LogCapture::categorizedLines() const
{
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.category + QStringLiteral(": ") + entry.message;
    return result;
}

QStringList LogCapture::messages() const
{
    return select([](const Entry &) { return true; });
}

QStringList LogCapture::messages(QtMsgType type) const
{
    return select([type](const Entry &entry) { return entry.type == type; });
}

QStringList LogCapture::select(const std::function<bool(const Entry &)> &matches) const
{
    QStringList result;
    for (const Entry &entry : m_entries) {
        if (matches(entry))
            result << entry.message;
    }
    return result;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Messages that arrive after the capture is gone are dropped.
    if (!current)
        return;
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    // An empty Filter keeps every message.
    if (current->m_keep && !current->m_keep(type, category)) {
        if (current->m_previous)
            current->m_previous(type, context, message);
        return;
    }
    current->m_entries.append({type, category, message});
}
