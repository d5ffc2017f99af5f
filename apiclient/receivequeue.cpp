/*
 * Drains a connected socket's receive queue without blocking, 64 KiB at a time, until the stream
 * ends, recv fails, nothing more is queued, or a receive buffer's worth (at least one chunk) has
 * been taken.
 */
#include "receivequeue.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

QByteArray takeReceiveQueue(int descriptor)
{
    int receiveBuffer = 0;
    socklen_t optionSize = sizeof receiveBuffer;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, &optionSize) < 0)
        return QByteArray();
    constexpr int chunk = 64 * 1024;
    const int limit = std::max(receiveBuffer, chunk);
    QByteArray bytes;
    while (bytes.size() < limit) {
        const int before = bytes.size();
        const int wanted = std::min(chunk, limit - before);
        bytes.resize(before + wanted);
        const ssize_t got = ::recv(descriptor, bytes.data() + before, size_t(wanted), MSG_DONTWAIT);
        if (got > 0) {
            bytes.resize(before + int(got));
            continue;
        }
        // Zero means end of stream and any error but EINTR ends the loop; either way the bytes
        // taken so far are returned.
        bytes.resize(before);
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    return bytes;
}
