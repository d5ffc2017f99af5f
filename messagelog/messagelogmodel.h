#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QTimer>

#include <deque>

// The lines of the message log, newest first, kept for the life of the model.
// Lines are taken in at most once per frame, so a burst costs one insertion.
// A long line is held as several rows (pieces of at most pieceLength
// characters), so that a view lays out only the pieces it shows; the whole
// text joins them again. Lives in the GUI thread; nothing is locked.
class MessageLogModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesAdded)

public:
    static constexpr int pieceLength = 1000;

    explicit MessageLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    int lineCount() const { return m_lineCount; }

    Q_INVOKABLE void append(const QString &line);
    // Every line, newest first, each followed by a line feed; lines still
    // waiting for the next frame included.
    Q_INVOKABLE QString text();
    Q_INVOKABLE void copyToClipboard();

signals:
    // After a batch of new lines went in on top.
    void linesAdded();

private:
    struct Row
    {
        QString text;
        // The last piece of its line: a line feed follows it in the whole text.
        bool endsLine = true;
    };

    void flush();
    size_t storeIndex(int row) const { return m_rows.size() - 1 - size_t(row); }

    static void appendPieces(std::deque<Row> &rows, const QString &line);

    // Oldest row first, so that new lines are appended; rows are shown in
    // reverse. A deque grows without moving the rows it holds.
    std::deque<Row> m_rows;
    QStringList m_pending;
    QTimer m_flushTimer;
    int m_lineCount = 0;
};
