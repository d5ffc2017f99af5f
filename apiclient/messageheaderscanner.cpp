/*
 * Checks a restricted subset of JSON in one pass over the text and picks out the root header's
 * messageType, messageName and messageId. Scanner walks the text by pointer through recursive
 * object, array and value calls. Only the object under the root's "header" key is scanned in the
 * Header role, where those three members are recorded as views into the text and an int. Escapes,
 * exponents, more than 15 digits, a fractional messageId, a repeated tracked member or nesting
 * past 64 make scan return false with a default header.
 */
#include "messageheaderscanner.h"

#include <QLatin1String>

#include <limits>

namespace {

// The root object counts as depth 1, so objects and arrays nest at most 64 deep; deeper input
// fails instead of recursing further.
constexpr int maxDepth = 64;
constexpr int maxDigits = 15;

// Root is the top object and Header the object under its "header" key; anything else, objects
// nested inside header included, is Other.
enum class Role { Other, Root, Header };

class Scanner
{
public:
    Scanner(QStringView text, MessageHeader &header)
        : m_p(text.data()), m_end(text.data() + text.size()), m_header(header)
    {
    }

    bool document()
    {
        skipSpace();
        // The text must be one object followed only by whitespace; empty text fails at the brace.
        if (!consume(u'{') || !object(Role::Root, 1))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    void skipSpace()
    {
        // Exactly JSON's four whitespace characters; any other is a syntax error.
        while (m_p != m_end && (*m_p == u' ' || *m_p == u'\t' || *m_p == u'\n' || *m_p == u'\r'))
            ++m_p;
    }

    bool consume(char16_t c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // After the opening quote; view is the text between the quotes.
    bool string(QStringView &view)
    {
        const QChar *start = m_p;
        while (m_p != m_end) {
            const char16_t c = m_p->unicode();
            if (c == u'"') {
                view = QStringView(start, m_p - start);
                ++m_p;
                return true;
            }
            // Raw control characters are invalid JSON; with escapes refused too, the view is
            // exactly the text between the quotes.
            if (c < 0x20 || c == u'\\')
                return false;
            // A high surrogate must be followed by a low one, and both are stepped over; a lone
            // low surrogate fails.
            if (QChar::isHighSurrogate(c)) {
                if (m_p + 1 == m_end || !QChar::isLowSurrogate(m_p[1].unicode()))
                    return false;
                ++m_p;
            } else if (QChar::isLowSurrogate(c)) {
                return false;
            }
            ++m_p;
        }
        // The text ended before the closing quote.
        return false;
    }

    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // count is shared by a number's integer and fraction digits, so "1234567890.123456" (16
    // digits) fails; at 15 the largest value, 999999999999999, can't overflow value * 10 + digit.
    bool digits(int &count, qint64 *value)
    {
        const QChar *start = m_p;
        while (m_p != m_end && isDigit(m_p->unicode())) {
            // Past the limit the number is left to the full parser, before it can overflow.
            if (++count > maxDigits)
                return false;
            if (value)
                *value = *value * 10 + (m_p->unicode() - u'0');
            ++m_p;
        }
        // False when no digit was read, e.g. "-" followed by a letter.
        return m_p != start;
    }

    bool number(bool &isInteger, qint64 &value)
    {
        const bool negative = consume(u'-');
        int count = 0;
        value = 0;
        if (m_p == m_end)
            return false;
        // A leading 0 takes no further digits: in "01" the number ends after the 0, and the
        // enclosing object then fails on the 1.
        if (*m_p == u'0') {
            ++m_p;
            ++count;
        } else if (!digits(count, &value)) {
            return false;
        }
        isInteger = true;
        if (consume(u'.')) {
            isInteger = false;
            if (!digits(count, nullptr))
                return false;
        }
        // A number with an exponent fails the whole scan.
        if (m_p != m_end && (*m_p == u'e' || *m_p == u'E'))
            return false;
        // value holds the magnitude until here, so "-0" gives 0.
        if (negative)
            value = -value;
        return true;
    }

    bool literal(const char16_t *word, int length)
    {
        // Matches the whole word: "nul" at the end fails on length, "trux" on its fourth
        // character.
        if (m_end - m_p < length)
            return false;
        for (int i = 0; i < length; ++i) {
            if (m_p[i] != word[i])
                return false;
        }
        m_p += length;
        return true;
    }

    // Reads one value; for a header member, also what the member gives.
    bool value(Role role, int depth, QStringView *text, bool *isText, qint64 *id, bool *isId)
    {
        if (m_p == m_end)
            return false;
        switch (m_p->unicode()) {
        case u'{':
            ++m_p;
            return object(role, depth + 1);
        case u'[':
            ++m_p;
            return array(depth + 1);
        case u'"': {
            ++m_p;
            QStringView view;
            if (!string(view))
                return false;
            // Only a tracked header member passes text; isText tells it the value was a string.
            if (text) {
                *text = view;
                *isText = true;
            }
            return true;
        }
        case u't':
            return literal(u"true", 4);
        case u'f':
            return literal(u"false", 5);
        case u'n':
            return literal(u"null", 4);
        default: {
            bool isInteger = false;
            qint64 number = 0;
            if (!this->number(isInteger, number))
                return false;
            // For messageId, an integer outside signed 32 bits still scans, but with isId false it
            // is recorded as 0, e.g. 4294967296.
            if (id) {
                // A fraction is left to the full parser and its reading of doubles.
                if (!isInteger)
                    return false;
                *isId = number >= std::numeric_limits<qint32>::min()
                        && number <= std::numeric_limits<qint32>::max();
                *id = number;
            }
            return true;
        }
        }
    }

    bool array(int depth)
    {
        if (depth > maxDepth)
            return false;
        skipSpace();
        if (consume(u']'))
            return true;
        for (;;) {
            skipSpace();
            if (!value(Role::Other, depth, nullptr, nullptr, nullptr, nullptr))
                return false;
            skipSpace();
            if (consume(u']'))
                return true;
            if (!consume(u','))
                return false;
        }
    }

    bool object(Role role, int depth)
    {
        if (depth > maxDepth)
            return false;
        bool seenHeader = false, seenType = false, seenName = false, seenId = false;
        skipSpace();
        // An empty object is complete at once; a comma before the closing brace fails, because a
        // quoted key must follow it.
        if (consume(u'}'))
            return true;
        for (;;) {
            skipSpace();
            QStringView key;
            if (!consume(u'"') || !string(key))
                return false;
            skipSpace();
            if (!consume(u':'))
                return false;
            skipSpace();

            Role valueRole = Role::Other;
            QStringView *text = nullptr;
            bool isText = false;
            qint64 *id = nullptr;
            bool isId = false;
            QStringView textValue;
            qint64 idValue = 0;
            bool *seen = nullptr;
            // Members are tracked only by the object's role and the key, so a messageType inside
            // an object nested in header is not recorded.
            if (role == Role::Root && key == QLatin1String("header")) {
                seen = &seenHeader;
                valueRole = Role::Header;
            } else if (role == Role::Header && key == QLatin1String("messageType")) {
                seen = &seenType;
                text = &textValue;
            } else if (role == Role::Header && key == QLatin1String("messageName")) {
                seen = &seenName;
                text = &textValue;
            } else if (role == Role::Header && key == QLatin1String("messageId")) {
                seen = &seenId;
                id = &idValue;
            }
            // With a member given twice, the full parser decides which one counts.
            if (seen) {
                if (*seen)
                    return false;
                *seen = true;
            }
            if (!value(valueRole, depth, text, &isText, id, &isId))
                return false;
            if (role == Role::Header) {
                // A tracked member with the wrong kind of value still counts as seen but is
                // recorded empty or 0, so "messageType":5 gives an empty type.
                if (seen == &seenType)
                    m_header.type = isText ? textValue : QStringView();
                else if (seen == &seenName)
                    m_header.name = isText ? textValue : QStringView();
                else if (seen == &seenId)
                    m_header.id = isId ? idValue : 0;
            }

            skipSpace();
            if (consume(u'}'))
                return true;
            if (!consume(u','))
                return false;
        }
    }

    const QChar *m_p;
    const QChar *m_end;
    MessageHeader &m_header;
};

} // namespace

bool MessageHeaderScanner::scan(QStringView text, MessageHeader &header)
{
    // Reset first so that a false return leaves a default header; the scan fills a local copy, so
    // one that fails halfway never leaves partly read fields.
    header = MessageHeader();
    MessageHeader read;
    if (!Scanner(text, read).document())
        return false;
    header = read;
    return true;
}
