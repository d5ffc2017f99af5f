#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QTimer>

#include <deque>

// The lines of the message log, newest first, kept for the life of the model.
// Lines are taken in at most once per frame, so a burst costs one insertion.
// A line longer than pieceLength characters (its "[time][host:port]: " prefix
// not counted) is held as several rows, cut between grapheme clusters, so that
// a view lays out only the pieces it shows.
//
// A place in the text is a line's serial (its place in arrival order, 0 for
// the first line; rows inserted on top never change it) and an offset in that
// line, where the offset one past the line's length stands after its line
// feed. Ranges between two places read as the same stretch of wholeText()
// would. Lives in the GUI thread; nothing is locked.
class MessageLogModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesAdded)

public:
    enum Role {
        LineRole = Qt::DisplayRole,
        SerialRole = Qt::UserRole + 1,
        StartRole,
        ShownRole,
        EndsRole,
    };

    static constexpr int pieceLength = 10000;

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

    // The text between two places, in the order shown, whichever comes first.
    Q_INVOKABLE QString textBetween(int serialA, int offsetA, int serialB, int offsetB) const;
    Q_INVOKABLE void copyBetween(int serialA, int offsetA, int serialB, int offsetB) const;
    // What a paste puts in, which QML cannot read on its own.
    Q_INVOKABLE QString clipboardText() const;
    // The length of a line as drawn: without a trailing carriage return.
    Q_INVOKABLE int shownLength(int serial) const;
    // The bounds of the word (or the run of blanks) at a place.
    Q_INVOKABLE int wordStart(int serial, int offset) const;
    Q_INVOKABLE int wordEnd(int serial, int offset) const;
    // The nearest offset before or after an offset that lies between two
    // grapheme clusters (characters as the reader sees them) of the line as
    // drawn: where a cursor step or a one-character deletion ends. Offsets
    // beyond the line are taken as beyond its ends, so graphemeBefore(offset
    // + 1) is the boundary at or before offset.
    Q_INVOKABLE int graphemeBefore(int serial, int offset) const;
    Q_INVOKABLE int graphemeAfter(int serial, int offset) const;
    // Replaces [from, to) of a line with text. Only within one row: a range
    // across the cut between two pieces is left as it is (returns false).
    Q_INVOKABLE bool replace(int serial, int from, int to, const QString &text);

    // Copies longer than this keep the newest lines that fit. Large enough
    // for any QString by default; tests lower it.
    void setCopyLimit(qsizetype limit) { m_copyLimit = limit; }

signals:
    // After a batch of new lines went in on top.
    void linesAdded();

private:
    struct Row
    {
        QString text;
        int serial = 0;
        // Offset of this piece within its line.
        int start = 0;
    };

    struct Place
    {
        int serial;
        int offset;
    };

    void flush();
    size_t storeIndex(int row) const { return m_rows.size() - 1 - size_t(row); }
    bool endsLine(size_t store) const { return store == 0 || m_rows[store - 1].serial != m_rows[store].serial; }
    // Store indexes of the first and one before the last piece of a line,
    // in store order (the line's last piece has the lowest index).
    std::pair<size_t, size_t> storeRange(int serial) const;
    QString lineText(int serial) const;
    QString build(Place top, Place bottom) const;

    static void appendPieces(std::deque<Row> &rows, const QString &line, int serial);

    // Oldest row first, so that new lines are appended; rows are shown in
    // reverse. A deque grows without moving the rows it holds.
    std::deque<Row> m_rows;
    QStringList m_pending;
    QTimer m_flushTimer;
    int m_lineCount = 0;
    qsizetype m_copyLimit;
};
