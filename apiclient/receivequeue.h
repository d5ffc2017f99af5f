#pragma once

#include <QByteArray>

// What the system has received on a connected socket and not yet handed out,
// taken without blocking: everything up to the end of the stream, a reset, or
// the receive buffer's worth, so that a host still sending cannot hold the
// caller. Linux hands out the bytes it queued before a reset arrived, before
// it reports the reset. POSIX descriptors, as SocketWriter.
QByteArray takeReceiveQueue(int descriptor);
