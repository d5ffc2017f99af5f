#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Qt trusts the tree of a binary resource file (as `rcc --binary` writes it) once its
// header passes, so a damaged or cut-short file makes later lookups read outside it, and
// it allocates whatever size a compressed file claims. This walks the whole tree first,
// each offset checked against the file's size and each node visited at most once, and
// holds each compressed file's claim against what its bytes can unpack to. It returns
// what is wrong, or an empty string for a sound file.
QString resourceFileDamage(const uchar *data, qint64 size);

// Reads the whole file into `bytes` and checks them, so that the bytes checked are the
// ones registered even if the file changes meanwhile. Returns what is wrong (a file that
// cannot be read is), or an empty string; `bytes` is empty when the file cannot be read.
QString readResourceFile(const QString &fileName, QByteArray &bytes);
