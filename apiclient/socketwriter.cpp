/*
 * Sends bytes through a duplicated, non-blocking descriptor. write appends to a backlog and
 * enables a write notifier, and writeBacklog runs on that notifier from the event loop. It sends
 * as much as the system takes and disables the notifier once the backlog is empty. Any error but
 * EAGAIN and EINTR drops the backlog and emits failed, and bytesWritten follows each pass that
 * sent anything.
 */
#include "socketwriter.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
#ifdef MSG_NOSIGNAL
// A host that is gone must not end the program with SIGPIPE.
constexpr int sendFlags = MSG_NOSIGNAL;
#else
constexpr int sendFlags = 0;
#endif
} // namespace

SocketWriter::~SocketWriter()
{
    close();
}

bool SocketWriter::open(qintptr socketDescriptor)
{
    close();
    // F_DUPFD_CLOEXEC gives a descriptor separate from the socket's, so it stays open when the
    // QTcpSocket closes, and child processes do not inherit it.
    const int descriptor = ::fcntl(int(socketDescriptor), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    // It stays disabled until write queues something, since a writable socket would otherwise
    // activate it on every pass of the loop.
    m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketWriter::writeBacklog);
    return true;
}

void SocketWriter::write(const QByteArray &bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    if (m_backlog.isEmpty())
        m_backlog = bytes;
    else
        m_backlog.append(bytes);
    m_notifier->setEnabled(true);
}

void SocketWriter::close()
{
    if (!isOpen())
        return;
    // Close may be called from a receiver of this notifier's activation.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    ::close(m_descriptor);
    m_descriptor = -1;
    m_backlog.clear();
    m_written = 0;
}

void SocketWriter::writeBacklog()
{
    const char *data = m_backlog.constData();
    const int size = m_backlog.size();
    const int before = m_written;
    while (m_written < size) {
        const ssize_t sent = ::send(m_descriptor, data + m_written, size_t(size - m_written), sendFlags);
        if (sent >= 0) {
            m_written += int(sent);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else if (errno != EINTR) {
            m_notifier->setEnabled(false);
            m_backlog.clear();
            m_written = 0;
            emit failed();
            return;
        }
    }
    const bool progressed = m_written > before;
    // For example, with a 100-byte backlog and 60 sent, 60 is more than 50, so the 40 left move to
    // the front; with 40 sent they stay, and m_written keeps the offset.
    if (m_written == size) {
        m_backlog.clear();
        m_written = 0;
        m_notifier->setEnabled(false);
    } else if (m_written > size / 2) {
        // Moving the rest forward only once half is gone keeps a slow host's
        // backlog from being copied on every write.
        m_backlog.remove(0, m_written);
        m_written = 0;
    }
    if (progressed)
        emit bytesWritten();
}
