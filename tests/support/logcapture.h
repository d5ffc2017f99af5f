#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Collects what is written to the Qt message log while it exists, with the
// debug output of the "default" category switched on (Debian's Qt hides it
// otherwise). One capture at a time.
class LogCapture
{
public:
    // Whether a message is kept; those that are not go on to the handler
    // that was installed before.
    using Filter = std::function<bool(QtMsgType type, const QString &category)>;

    // Keeps every message.
    LogCapture();
    explicit LogCapture(Filter keep);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The messages of the type in the "default" category, which our own code writes to.
    QStringList lines(QtMsgType type) const;
    // Every message as "<category>: <message>", in the order written.
    QStringList categorizedLines() const;
    // Every message kept, of every category and type, in the order written.
    QStringList messages() const;
    // The messages of the type, of every category.
    QStringList messages(QtMsgType type) const;
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        QtMsgType type;
        QString category;
        QString message;
    };

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QStringList select(const std::function<bool(const Entry &)> &matches) const;

    Filter m_keep;
    QList<Entry> m_entries;
    QtMessageHandler m_previous;
};
