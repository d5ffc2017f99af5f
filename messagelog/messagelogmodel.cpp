#include "messagelogmodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVector>

#include <algorithm>

namespace {

constexpr int frameInterval = 16;

// Piece boundaries never split a surrogate pair.
int pieceEnd(const QString &line, int start)
{
    int end = std::min<int>(line.size(), start + MessageLogModel::pieceLength);
    if (end < line.size() && line.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

} // namespace

MessageLogModel::MessageLogModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(frameInterval);
    connect(&m_flushTimer, &QTimer::timeout, this, &MessageLogModel::flush);
}

int MessageLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MessageLogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(storeIndex(index.row())).text;
}

bool MessageLogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    QString &text = m_rows[storeIndex(index.row())].text;
    const QString edited = value.toString();
    if (edited == text)
        return true;
    text = edited;
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}

Qt::ItemFlags MessageLogModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> MessageLogModel::roleNames() const
{
    return { { Qt::DisplayRole, QByteArrayLiteral("line") } };
}

void MessageLogModel::append(const QString &line)
{
    m_pending.append(line);
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

QString MessageLogModel::text()
{
    flush();
    qsizetype length = 0;
    for (const Row &row : m_rows)
        length += row.text.size() + (row.endsLine ? 1 : 0);
    QString whole;
    whole.reserve(int(length));
    for (auto row = m_rows.crbegin(); row != m_rows.crend(); ++row) {
        whole += row->text;
        if (row->endsLine)
            whole += QLatin1Char('\n');
    }
    return whole;
}

void MessageLogModel::copyToClipboard()
{
    QGuiApplication::clipboard()->setText(text());
}

void MessageLogModel::appendPieces(std::deque<Row> &rows, const QString &line)
{
    if (line.size() <= pieceLength) {
        rows.push_back({ line, true });
        return;
    }
    QVector<int> starts;
    for (int start = 0; start < line.size(); start = pieceEnd(line, start))
        starts.append(start);
    // Last piece first, so that the reversed view reads the line in order.
    for (int i = starts.size() - 1; i >= 0; --i) {
        const int end = i + 1 < starts.size() ? starts.at(i + 1) : line.size();
        rows.push_back({ line.mid(starts.at(i), end - starts.at(i)), i == starts.size() - 1 });
    }
}

void MessageLogModel::flush()
{
    m_flushTimer.stop();
    if (m_pending.isEmpty())
        return;
    std::deque<Row> batch;
    for (const QString &line : qAsConst(m_pending))
        appendPieces(batch, line);
    beginInsertRows(QModelIndex(), 0, int(batch.size()) - 1);
    for (Row &row : batch)
        m_rows.push_back(std::move(row));
    m_lineCount += m_pending.size();
    m_pending.clear();
    endInsertRows();
    emit linesAdded();
}
