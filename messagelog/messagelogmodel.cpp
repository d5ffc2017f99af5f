/*
 * Keeps the message log as a list model whose rows are pieces of lines, stored oldest first and
 * shown newest first. append() queues lines, and a single-shot timer hands them to flush(), which
 * cuts long lines with appendPieces() and inserts the whole batch at the top. Reads and edits go
 * by line serial and offset: storeRange() finds a line's pieces, lineText() joins them, build()
 * gathers a range under the copy limit, and the word and grapheme helpers find cursor boundaries
 * on the joined line.
 */
#include "messagelogmodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QVector>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int frameInterval = 16;
// Context looked at on each side of a cut to find a grapheme boundary.
constexpr int clusterWindow = 64;

// The "[time][host:port]: " of a log line, which does not count toward a piece.
int prefixLength(const QString &line)
{
    // Matches two bracketed fields at the very start of the line, neither holding ']' or a line
    // feed, followed by ': '; any other start gives a prefix length of 0.
    static const QRegularExpression prefix(QStringLiteral(R"(^\[[^\]\n]*\]\[[^\]\n]*\]: )"));
    const QRegularExpressionMatch match = prefix.match(line);
    return match.hasMatch() ? match.capturedLength() : 0;
}

// The last grapheme boundary at or before limit, past start. Looks only at a
// window around the cut, so that a long line is not scanned once per piece.
int cutBefore(const QString &line, int start, int limit)
{
    // The finder sees only [limit - 64, limit + 64), clipped to start and to the line's end; the
    // positions it reports are relative to from.
    const int from = std::max(start, limit - clusterWindow);
    const int to = std::min<int>(line.size(), limit + clusterWindow);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.constData() + from, to - from);
    finder.setPosition(limit - from);
    const int cut = finder.isAtBoundary() ? limit - from : finder.toPreviousBoundary();
    // cut is -1 when no boundary lies before limit in the window, and 0 is only the window's edge,
    // not a proven boundary; in those cases, and for a boundary that is not past start, the
    // fallback below runs.
    if (cut > 0 && from + cut > start)
        return from + cut;
    // A cluster longer than the window: still keep surrogate pairs whole.
    return line.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

// The grapheme boundary before position (0 < position <= line's size), and
// the one after it (position < line's size); looked for in a window around
// it, as for a cut, so that a step in a long line does not scan it whole.
int clusterBefore(const QString &line, int position)
{
    // The window ends at position, so only text before it is looked at; a boundary of 0 is a real
    // one only when the window starts at the line's start.
    const int from = std::max(0, position - clusterWindow);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.constData() + from, position - from);
    finder.setPosition(position - from);
    const int boundary = finder.toPreviousBoundary();
    if (boundary > 0 || from == 0)
        return from + std::max(0, boundary);
    // A cluster longer than the window: still keep surrogate pairs whole.
    const bool pair = position >= 2 && line.at(position - 1).isLowSurrogate()
        && line.at(position - 2).isHighSurrogate();
    return position - (pair ? 2 : 1);
}

int clusterAfter(const QString &line, int position)
{
    const int from = std::max(0, position - clusterWindow);
    const int to = std::min<int>(line.size(), position + clusterWindow);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.constData() + from, to - from);
    finder.setPosition(position - from);
    const int boundary = finder.toNextBoundary();
    // A boundary at the window's end may be nothing more than where the window was clipped, so it
    // is accepted only when the window reaches the line's end.
    if (boundary > 0 && (from + boundary < to || to == line.size()))
        return from + boundary;
    // A cluster longer than the window: still keep surrogate pairs whole.
    const bool pair = position + 1 < line.size() && line.at(position).isHighSurrogate()
        && line.at(position + 1).isLowSurrogate();
    return position + (pair ? 2 : 1);
}

QString withoutTrailingCr(const QString &text)
{
    return text.endsWith(QLatin1Char('\r')) ? text.left(text.size() - 1) : text;
}

} // namespace

// (INT_MAX - 64) / sizeof(QChar) is 1073741791 characters; at two bytes each, that stays under
// INT_MAX.
MessageLogModel::MessageLogModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_copyLimit((std::numeric_limits<int>::max() - 64) / qsizetype(sizeof(QChar)))
{
    // The timer is single-shot and is only started when idle, so the first append of a burst sets
    // the deadline and later appends join the same batch.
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // View rows run in reverse of the store: with 5 rows, view row 0 is store index 4, the newest
    // piece.
    const size_t store = storeIndex(index.row());
    const Row &row = m_rows[store];
    switch (role) {
    case LineRole:
    case Qt::EditRole:
        return row.text;
    case SerialRole:
        return row.serial;
    case StartRole:
        return row.start;
    case ShownRole:
        return endsLine(store) ? withoutTrailingCr(row.text) : row.text;
    case EndsRole:
        return endsLine(store);
    default:
        return {};
    }
}

bool MessageLogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const Row &row = m_rows[storeIndex(index.row())];
    if (value.toString() == row.text)
        return true;
    return replace(row.serial, row.start, row.start + row.text.size(), value.toString());
}

Qt::ItemFlags MessageLogModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

QHash<int, QByteArray> MessageLogModel::roleNames() const
{
    return {
        { LineRole, QByteArrayLiteral("line") },
        { SerialRole, QByteArrayLiteral("serial") },
        { StartRole, QByteArrayLiteral("start") },
        { ShownRole, QByteArrayLiteral("shown") },
        { EndsRole, QByteArrayLiteral("ends") },
    };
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
    if (m_rows.empty())
        return {};
    // The range runs from the newest line's offset 0 to past the oldest line's end. Every line's
    // 'to' then exceeds its end, so every line gets its line feed.
    return build({ m_lineCount - 1, 0 }, { 0, std::numeric_limits<int>::max() });
}

void MessageLogModel::copyToClipboard()
{
    QGuiApplication::clipboard()->setText(text());
}

QString MessageLogModel::textBetween(int serialA, int offsetA, int serialB, int offsetB) const
{
    if (m_rows.empty())
        return {};
    Place a { std::clamp(serialA, 0, m_lineCount - 1), std::max(offsetA, 0) };
    Place b { std::clamp(serialB, 0, m_lineCount - 1), std::max(offsetB, 0) };
    // After the swap, a is the newer place, or the earlier offset within the same line; build()
    // takes it as the top.
    if (b.serial > a.serial || (b.serial == a.serial && b.offset < a.offset))
        std::swap(a, b);
    return build(a, b);
}

void MessageLogModel::copyBetween(int serialA, int offsetA, int serialB, int offsetB) const
{
    QGuiApplication::clipboard()->setText(textBetween(serialA, offsetA, serialB, offsetB));
}

QString MessageLogModel::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

std::pair<size_t, size_t> MessageLogModel::storeRange(int serial) const
{
    const auto bySerial = [](const Row &row, int s) { return row.serial < s; };
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), serial, bySerial);
    auto last = first;
    while (last != m_rows.end() && last->serial == serial)
        ++last;
    return { size_t(first - m_rows.begin()), size_t(last - m_rows.begin()) };
}

QString MessageLogModel::lineText(int serial) const
{
    const auto [first, last] = storeRange(serial);
    if (last == first + 1)
        return m_rows[first].text;
    QString text;
    for (size_t store = last; store > first; --store)
        text += m_rows[store - 1].text;
    return text;
}

QString MessageLogModel::build(Place top, Place bottom) const
{
    // upper is one past the top line's pieces, and lower is the bottom line's last piece. Walking
    // store indexes downward reads the newest line first, and each line from its first piece on.
    const size_t upper = storeRange(top.serial).second;
    const size_t lower = storeRange(bottom.serial).first;
    // Calls part(store, row, from, length, lineFeed) for each row from the top,
    // with the stretch of the row that lies between the two places.
    const auto visit = [&](const auto &part) {
        for (size_t store = upper; store > lower; --store) {
            const Row &row = m_rows[store - 1];
            // Offsets are measured in the whole line. Only the top line starts at top.offset, and
            // only the bottom line stops at bottom.offset. For a piece that starts at 10000 with
            // 5000 characters, from = 12000 gives begin 12000, which is 2000 into the piece.
            const int from = row.serial == top.serial ? top.offset : 0;
            const int to = row.serial == bottom.serial ? bottom.offset : std::numeric_limits<int>::max();
            const int end = row.start + row.text.size();
            const int begin = std::max(from, row.start);
            const int length = std::max(0, std::min(to, end) - begin);
            // A line feed is added only when the range runs past the line's end and starts at or
            // before it. On 'abc', offsets 1 to 4 give 'bc' plus a line feed, while 1 to 3 give
            // just 'bc'.
            const bool lineFeed = endsLine(store - 1) && to > end && from <= end;
            if (!part(store - 1, row, begin - row.start, length, lineFeed))
                return;
        }
    };

    // The newest lines that fit: a line whose stretch would pass the limit
    // is left out with every line below it.
    qsizetype total = 0;
    qsizetype lineTotal = 0;
    int firstLeftOut = -1;
    visit([&](size_t store, const Row &row, int, int length, bool lineFeed) {
        lineTotal += length + (lineFeed ? 1 : 0);
        if (!endsLine(store))
            return true;
        // Lengths are summed per line and judged at the line's last piece, so a line is kept or
        // dropped whole. With a limit of 10 and lines of 4 characters plus a feed, two lines fit
        // (10) and the third (15) becomes firstLeftOut. If the newest line alone does not fit, the
        // text is empty.
        if (total + lineTotal > m_copyLimit) {
            firstLeftOut = row.serial;
            return false;
        }
        total += lineTotal;
        lineTotal = 0;
        return true;
    });

    QString text;
    text.reserve(int(total));
    visit([&](size_t, const Row &row, int begin, int length, bool lineFeed) {
        // Stops at the first line left out, which also leaves out every older line.
        if (row.serial == firstLeftOut)
            return false;
        text += row.text.midRef(begin, length);
        if (lineFeed)
            text += QLatin1Char('\n');
        return true;
    });
    if (firstLeftOut >= 0) {
        qWarning("The copy of the log holds its newest %d lines; %d older lines did not fit and were left out.",
                 top.serial - firstLeftOut, firstLeftOut - bottom.serial + 1);
    }
    return text;
}

int MessageLogModel::shownLength(int serial) const
{
    const auto [first, last] = storeRange(serial);
    if (first == last)
        return 0;
    // m_rows[first] is the line's last piece, so its start plus its trimmed size is the length of
    // the whole line as drawn.
    const Row &end = m_rows[first];
    return end.start + withoutTrailingCr(end.text).size();
}

int MessageLogModel::wordStart(int serial, int offset) const
{
    const QString line = lineText(serial);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line);
    finder.setPosition(std::clamp(offset, 0, int(line.size())));
    // At a boundary inside the line, the word starts at offset itself; otherwise it starts at the
    // previous boundary, or at 0 when there is none (-1).
    if (finder.isAtBoundary() && finder.position() < line.size())
        return finder.position();
    return std::max(0, finder.toPreviousBoundary());
}

int MessageLogModel::wordEnd(int serial, int offset) const
{
    const QString line = lineText(serial);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line);
    finder.setPosition(std::clamp(offset, 0, int(line.size())));
    if (finder.position() >= line.size())
        return int(line.size());
    // No next boundary (-1) gives the line's size. Here, unlike in the grapheme helpers, a
    // trailing carriage return counts as part of the line.
    const int end = finder.toNextBoundary();
    return end < 0 ? int(line.size()) : end;
}

int MessageLogModel::graphemeBefore(int serial, int offset) const
{
    const int length = shownLength(serial);
    if (offset <= 0)
        return 0;
    // An offset past the drawn end lands on that end: with a shown length of 5, offset 7 gives 5.
    if (offset > length)
        return length;
    return clusterBefore(lineText(serial), offset);
}

int MessageLogModel::graphemeAfter(int serial, int offset) const
{
    const int length = shownLength(serial);
    if (offset < 0)
        return 0;
    if (offset >= length)
        return length;
    return std::min(clusterAfter(lineText(serial), offset), length);
}

bool MessageLogModel::replace(int serial, int from, int to, const QString &text)
{
    const auto [first, last] = storeRange(serial);
    for (size_t store = first; store < last; ++store) {
        Row &row = m_rows[store];
        const int end = row.start + row.text.size();
        if (from < row.start || to > end || from > to)
            continue;
        if (from == end && !endsLine(store))
            continue; // the next piece starts here and takes it
        if (from == to && text.isEmpty())
            return true;
        row.text.replace(from - row.start, to - from, text);
        const int shift = text.size() - (to - from);
        // Pieces after the edited one in the same line have lower store indexes. Their starts move
        // by the change in size, so replacing 3 characters with 5 moves them by 2.
        for (size_t later = first; later < store; ++later)
            m_rows[later].start += shift;
        // In view rows the edited piece lies above the line's last piece, so this range covers the
        // edited piece and every piece whose start moved.
        const QModelIndex top = index(int(m_rows.size() - 1 - store));
        const QModelIndex bottom = index(int(m_rows.size() - 1 - first));
        emit dataChanged(top, bottom);
        return true;
    }
    return false;
}

void MessageLogModel::appendPieces(std::deque<Row> &rows, const QString &line, int serial)
{
    // Most lines are short: no need to look for the prefix.
    const int prefix = line.size() > pieceLength ? prefixLength(line) : 0;
    // A line no longer than its prefix plus pieceLength stays whole: with a 30-character prefix, a
    // 10030-character line is one row, while a 10031-character line is cut.
    if (line.size() <= prefix + pieceLength) {
        rows.push_back({ line, serial, 0 });
        return;
    }
    QVector<int> starts;
    for (int start = 0; start < line.size();) {
        starts.append(start);
        // The first piece may hold the prefix plus pieceLength characters, and each later piece
        // pieceLength from its own start; every cut is moved back to a grapheme boundary. A
        // 25000-character line with no prefix and plain characters gets pieces starting at 0,
        // 10000 and 20000.
        const int limit = (start == 0 ? prefix : start) + pieceLength;
        start = limit >= line.size() ? int(line.size()) : cutBefore(line, start, limit);
    }
    // Last piece first, so that the reversed view reads the line in order.
    for (int i = starts.size() - 1; i >= 0; --i) {
        const int end = i + 1 < starts.size() ? starts.at(i + 1) : line.size();
        rows.push_back({ line.mid(starts.at(i), end - starts.at(i)), serial, starts.at(i) });
    }
}

void MessageLogModel::flush()
{
    m_flushTimer.stop();
    if (m_pending.isEmpty())
        return;
    // Taken out before anyone hears of the insertion: a line appended by a
    // receiver of rowsAboutToBeInserted waits for the next batch.
    const QStringList lines = std::exchange(m_pending, {});
    // The batch is built before beginInsertRows, so the model stays unchanged while views are
    // being told of the insertion.
    std::deque<Row> batch;
    int serial = m_lineCount;
    for (const QString &line : lines)
        appendPieces(batch, line, serial++);
    // New rows go in at view row 0. The batch is never empty, since every line, even an empty one,
    // gives at least one row.
    beginInsertRows(QModelIndex(), 0, int(batch.size()) - 1);
    for (Row &row : batch)
        m_rows.push_back(std::move(row));
    m_lineCount = serial;
    endInsertRows();
    emit linesAdded();
}
