/*
 * Turns the text of a search or import condition into a Predicate tree by recursive descent, one
 * token ahead. parse() starts at parseOr, which calls down through parseAnd, parseUnary and
 * parseComparison to parseExpression; these take tokens from peek() and next(), which call
 * readToken when the lookahead slot is empty. Format specifiers draw on the argument list in the
 * order in which they are parsed. The first failure is stored in m_error, after which freshly read
 * tokens are End, so the callers unwind with empty results. Position and argument index are not
 * reset, so one parser object serves one parse() call.
 */
#include "predicate/PredicateParser.h"

#include "core/VariantSet.h"
#include "decimal/Decimal.h"
#include "predicate/KeyValueCoding.h"
#include "predicate/PredicateStringMatching.h"
#include "predicate/PredicateSyntax.h"
#include "predicate/PredicateValues.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvo {

namespace {

using namespace predicates;

// Only 0 to 9 count. QChar::isDigit would also accept digits of other scripts, which the number
// conversions further down are not written for.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Serves bases up to 16. A character that is no digit gives 99, which is above every base in use,
// so callers need one comparison to refuse both a foreign character and a digit too large for the
// base.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 99;
}

// The power of ten of the last non-zero digit of an unsigned decimal literal
// ("1.25e-3": -5); 0 when every digit is zero.
qint64 lowestDigitExponent(const QString &literal)
{
    const qsizetype e = literal.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QString digits = e < 0 ? literal : literal.left(e);
    // The clamp keeps a huge written exponent far from the limits of qint64, so that the
    // subtraction and the increments below cannot overflow.
    qint64 exponent = e < 0 ? 0 : qBound(qint64(-100000), qint64(literal.mid(e + 1).toLongLong()), qint64(100000));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0)
        exponent -= digits.size() - point - 1;
    // Walks back from the last digit, and each trailing zero raises the exponent by one. "1200"
    // starts at 0 and stops at the 2 with exponent 2; "0.10" starts at -2 and stops at the 1 with
    // -1. The point itself is stepped over without counting.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == QLatin1Char('.'))
            continue;
        if (digits[i] != QLatin1Char('0'))
            return exponent;
        ++exponent;
    }
    // A zero has no lowest digit. Returning 0 keeps a zero written with many decimals from being
    // taken for a number too fine for Decimal.
    return 0;
}

// The values of an expression made of constants only (aggregates as lists).
bool constantValue(const Expression &e, QVariant *value)
{
    if (e.type() == Expression::Type::ConstantValue) {
        *value = e.constantValue();
        return true;
    }
    if (e.type() != Expression::Type::Aggregate)
        return false;
    // Nested aggregates become nested lists, so {1, {2, 3}} gives a list holding 1 and the list 2,
    // 3. One element that is not constant fails the whole value, and *value is then left as it
    // was. The recursion is bounded because parseExpression limits how deep braces can nest.
    QVariantList list;
    for (const Expression &element : e.collection()) {
        QVariant v;
        if (!constantValue(element, &v))
            return false;
        list.append(v);
    }
    *value = list;
    return true;
}

} // namespace

PredicateParser::PredicateParser(const QString &format, const QVariantList &arguments)
    : m_format(format), m_arguments(arguments)
{
}

// Returns the tree on success and does not touch *error then. On failure it hands over the stored
// error and returns a default Predicate.
Predicate PredicateParser::parse(Error *error)
{
    if (m_format.size() > Predicate::kMaxFormatLength) {
        fail(PredicateTextTooLong, 0, QStringLiteral("the text is longer than %1 characters").arg(Predicate::kMaxFormatLength));
    } else {
        Predicate p = parseOr(0);
        // parseOr stops at the first token it cannot use, so "a == 1 b" comes back from it as a
        // complete comparison. Without this check the rest of the text would be dropped silently.
        if (!failed() && peek().type != TokenType::End)
            fail(PredicateSyntaxError, peek().position, QStringLiteral("unexpected text"));
        if (!failed())
            return p;
    }
    setError(error, m_error);
    return Predicate();
}

// The first failure wins and later calls do nothing. Callers can therefore report a general error
// after a more exact one without checking, as parseOptions does when its number helper has already
// failed.
void PredicateParser::fail(int code, qsizetype position, const QString &reason)
{
    if (failed())
        return;
    // Only the text shown in the message is cut to 100 characters; the position still counts from
    // the start of the full text.
    QString shown = m_format.left(100);
    if (shown.size() < m_format.size())
        shown += QStringLiteral("…");
    QVariantMap info;
    info.insert(QLatin1String(kLocalizedDescriptionKey),
                QStringLiteral("Unable to parse the format string \"%1\" at position %2: %3.").arg(shown).arg(position).arg(reason));
    info.insert(QLatin1String(kLocalizedFailureReasonErrorKey), reason);
    info.insert(QLatin1String(kPredicateErrorPositionKey), qint64(position));
    m_error = Error(QString::fromLatin1(kPredicateErrorDomain), code, info);
}

// Lexer ------------------------------------------------------------------

const PredicateParser::Token &PredicateParser::peek()
{
    // The slot is filled at most once per token. A failed read, or any read after a failure,
    // yields End: readToken does not advance past the text it refuses, and the loops in the parser
    // need a token that stops them.
    if (!m_hasLookahead) {
        if (!failed() && !readToken(&m_lookahead))
            m_lookahead = Token{TokenType::End, {}, m_position, false};
        else if (failed())
            m_lookahead = Token{TokenType::End, {}, m_position, false};
        m_hasLookahead = true;
    }
    return m_lookahead;
}

// Returns a copy, because the next peek() overwrites the lookahead slot.
PredicateParser::Token PredicateParser::next()
{
    Token t = peek();
    m_hasLookahead = false;
    return t;
}

// Keywords match in any letter case. A token written with a leading # or @ is marked escaped and
// never matches, which is how a key named like a keyword can be used: "#and == 1" compares the key
// "and".
bool PredicateParser::isKeyword(const Token &token, const char *word) const
{
    return token.type == TokenType::Identifier && !token.escaped
        && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Reads one token from m_position and moves past it. When it returns false the failure has been
// recorded. Spellings of the same operator are folded here, so the parser sees one text for "="
// and "==", and "&&" arrives as AND.
bool PredicateParser::readToken(Token *token)
{
    const QString &s = m_format;
    while (m_position < s.size() && s[m_position].isSpace())
        ++m_position;
    token->position = m_position;
    token->escaped = false;
    token->text.clear();
    if (m_position >= s.size()) {
        token->type = TokenType::End;
        return true;
    }
    const QChar c = s[m_position];
    const QChar c1 = m_position + 1 < s.size() ? s[m_position + 1] : QChar();
    const auto single = [&](TokenType type) {
        token->type = type;
        ++m_position;
        return true;
    };
    const auto op = [&](const char *text, int length) {
        token->type = TokenType::Operator;
        token->text = QString::fromLatin1(text);
        m_position += length;
        return true;
    };

    switch (c.unicode()) {
    case '(':
        return single(TokenType::LeftParen);
    case ')':
        return single(TokenType::RightParen);
    case '{':
        return single(TokenType::LeftBrace);
    case '}':
        return single(TokenType::RightBrace);
    case '[':
        return single(TokenType::LeftBracket);
    case ']':
        return single(TokenType::RightBracket);
    case ',':
        return single(TokenType::Comma);
    case '"':
    case '\'':
        return readString(c, token);
    case '%':
        return readArgument(token);
    // The second character has to be looked at first, or "=<" would be split into "==" and "<".
    // "=<" and "=>" are accepted as other spellings of "<=" and ">=".
    case '=':
        if (c1 == QLatin1Char('='))
            return op("==", 2);
        if (c1 == QLatin1Char('<'))
            return op("<=", 2);
        if (c1 == QLatin1Char('>'))
            return op(">=", 2);
        return op("==", 1);
    case '!':
        if (c1 == QLatin1Char('='))
            return op("!=", 2);
        return op("NOT", 1);
    case '<':
        if (c1 == QLatin1Char('='))
            return op("<=", 2);
        if (c1 == QLatin1Char('>'))
            return op("!=", 2);
        return op("<", 1);
    case '>':
        if (c1 == QLatin1Char('='))
            return op(">=", 2);
        return op(">", 1);
    case '&':
        if (c1 == QLatin1Char('&'))
            return op("AND", 2);
        break;
    case '|':
        if (c1 == QLatin1Char('|'))
            return op("OR", 2);
        break;
    // A dot directly before a digit begins a number, so ".5" is 0.5, and "a.5" is the key path "a"
    // followed by a number rather than a path of two keys.
    case '.':
        if (isAsciiDigit(c1))
            return readNumber(token);
        return single(TokenType::Dot);
    case '-':
    case '+':
        // A sign is taken only as part of a literal, with the digit or point right behind it. "-1"
        // and "-.5" are numbers, while "- 1" is an unexpected character.
        if (isAsciiDigit(c1) || (c1 == QLatin1Char('.') && m_position + 2 < s.size() && isAsciiDigit(s[m_position + 2])))
            return readNumber(token);
        break;
    case '$':
    case '#':
    case '@': {
        qsizetype i = m_position + 1;
        if (i < s.size() && isIdentifierStart(s[i])) {
            while (i < s.size() && isIdentifierPart(s[i]))
                ++i;
            const QString word = s.mid(m_position + 1, i - m_position - 1);
            if (c == QLatin1Char('$')) {
                token->type = TokenType::Variable;
                token->text = word;
            } else {
                // The # is dropped and the @ is kept, since it belongs to the key: "#size" gives
                // "size" and "@count" gives "@count". Both are marked escaped.
                token->type = TokenType::Identifier;
                token->escaped = true;
                token->text = c == QLatin1Char('@') ? QLatin1Char('@') + word : word;
            }
            m_position = i;
            return true;
        }
        break;
    }
    default:
        if (isAsciiDigit(c))
            return readNumber(token);
        if (isIdentifierStart(c)) {
            qsizetype i = m_position;
            // UTI-CONFORMS-TO and UTI-EQUALS are words with dashes; they are
            // reserved, so reading them whole only makes the error clearer.
            while (i < s.size() && isIdentifierPart(s[i]))
                ++i;
            token->type = TokenType::Identifier;
            token->text = s.mid(m_position, i - m_position);
            m_position = i;
            return true;
        }
        break;
    }
    fail(PredicateSyntaxError, m_position, QStringLiteral("unexpected character '%1'").arg(c));
    return false;
}

// Reads a string in either kind of quote; the other kind needs no escape inside it. Escapes are
// resolved here, so the token text is the final value.
bool PredicateParser::readString(QChar quote, Token *token)
{
    const QString &s = m_format;
    const qsizetype start = m_position;
    qsizetype i = m_position + 1;
    QString value;
    while (i < s.size() && s[i] != quote) {
        if (s[i] != QLatin1Char('\\')) {
            value += s[i++];
            continue;
        }
        if (i + 1 >= s.size())
            break;
        const QChar e = s[i + 1];
        i += 2;
        switch (e.unicode()) {
        case 'n': value += QLatin1Char('\n'); break;
        case 'r': value += QLatin1Char('\r'); break;
        case 't': value += QLatin1Char('\t'); break;
        case '0': value += QChar(0); break;
        case 'a': value += QChar(0x07); break;
        case 'b': value += QChar(0x08); break;
        case 'f': value += QChar(0x0C); break;
        case 'v': value += QChar(0x0B); break;
        case 'x':
        case 'u': {
            const int digits = e == QLatin1Char('x') ? 2 : 4;
            uint code = 0;
            for (int k = 0; k < digits; ++k) {
                if (i >= s.size() || digitValue(s[i]) > 15) {
                    fail(PredicateSyntaxError, i, QStringLiteral("bad escape in a quoted string"));
                    return false;
                }
                code = code * 16 + uint(digitValue(s[i++]));
            }
            value += QChar(char16_t(code));
            break;
        }
        default:
            value += e; // \" \' \\ and any other character stand for themselves
        }
    }
    if (i >= s.size()) {
        fail(PredicateSyntaxError, start, QStringLiteral("unterminated quoted string"));
        return false;
    }
    m_position = i + 1;
    token->type = TokenType::String;
    token->text = value;
    return true;
}

// Finds only the extent of the literal and keeps its text, sign included. The value is worked out
// by numberExpression or, inside comparison options, by parseOptions.
bool PredicateParser::readNumber(Token *token)
{
    const QString &s = m_format;
    qsizetype i = m_position;
    if (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))
        ++i;
    if (i + 1 < s.size() && s[i] == QLatin1Char('0') && QStringLiteral("xXoObB").contains(s[i + 1])) {
        i += 2;
        // Takes every letter and digit after the prefix, even wrong ones, so that "0b12" stays one
        // token and is refused as a whole instead of being split after the 1.
        while (i < s.size() && (s[i].isLetterOrNumber()))
            ++i;
    } else {
        while (i < s.size() && isAsciiDigit(s[i]))
            ++i;
        // The point is taken only with a digit behind it; otherwise it is left in the text to be
        // read as a Dot.
        if (i < s.size() && s[i] == QLatin1Char('.') && i + 1 < s.size() && isAsciiDigit(s[i + 1])) {
            ++i;
            while (i < s.size() && isAsciiDigit(s[i]))
                ++i;
        }
        if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
            // The exponent is looked at with a second index, and i moves only once a digit has
            // been found. In "2e+" the literal therefore ends at 2 and the check below sees the e.
            qsizetype j = i + 1;
            if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                ++j;
            if (j < s.size() && isAsciiDigit(s[j])) {
                while (j < s.size() && isAsciiDigit(s[j]))
                    ++j;
                i = j;
            }
        }
    }
    // A number that runs straight into a word, as in "12abc", is one mistake, not a number
    // followed by a key.
    if (i < s.size() && isIdentifierPart(s[i])) {
        fail(PredicateSyntaxError, m_position, QStringLiteral("malformed number"));
        return false;
    }
    token->type = TokenType::Number;
    token->text = s.mid(m_position, i - m_position);
    m_position = i;
    return true;
}

// Reads a printf-style specifier and reduces it to one of six letters: @, K, s, f, u or d. "%lld"
// and "%i" both become d, and "%G" becomes f. The argument itself is not touched until
// parseArgument, so looking ahead cannot use one up.
bool PredicateParser::readArgument(Token *token)
{
    const QString &s = m_format;
    qsizetype i = m_position + 1;
    while (i < s.size() && QStringLiteral("hlqLjzt").contains(s[i]))
        ++i;
    const QChar conversion = i < s.size() ? s[i] : QChar();
    const bool lengthGiven = i > m_position + 1;
    const QString numeric = QStringLiteral("diuxXfgeFGE");
    // Length modifiers go with the numeric conversions only, so "%ld" is read and "%l@" is
    // refused. A text that ends after the % or after the modifiers has no conversion and is
    // refused too.
    if (conversion.isNull() || (!numeric.contains(conversion) && (lengthGiven || QStringLiteral("@Ks").indexOf(conversion) < 0))) {
        fail(PredicateSyntaxError, m_position, QStringLiteral("unknown format specifier"));
        return false;
    }
    token->type = TokenType::Argument;
    const char16_t u = conversion.unicode();
    if (u == '@' || u == 'K' || u == 's')
        token->text = conversion;
    else if (QStringLiteral("fgeFGE").contains(conversion))
        token->text = QStringLiteral("f");
    else if (u == 'u' || u == 'x' || u == 'X')
        token->text = QStringLiteral("u");
    else
        token->text = QStringLiteral("d");
    m_position = i + 1;
    return true;
}

// Parser -----------------------------------------------------------------

bool PredicateParser::enter(int depth, qsizetype position)
{
    // Depth counts from 0 and the limit itself is still allowed. Each NOT, parenthesis, brace and
    // CAST operand adds one, and predicates and expressions share the count, so this bounds the
    // recursion, and with it the stack, for any mix of them.
    if (depth <= Predicate::kMaxNestingDepth)
        return true;
    fail(PredicateNestingTooDeep, position, QStringLiteral("nested more than %1 levels deep").arg(Predicate::kMaxNestingDepth));
    return false;
}

// Consumes the token only if it matches. After an earlier failure it returns false at once, so
// callers can parse an inner part and call this without checking in between.
bool PredicateParser::expect(TokenType type, const char *what)
{
    if (failed())
        return false;
    if (peek().type == type) {
        next();
        return true;
    }
    fail(PredicateSyntaxError, peek().position, QStringLiteral("expected %1").arg(QLatin1String(what)));
    return false;
}

// OR binds loosest: "a == 1 OR b == 2 AND c == 3" becomes an OR of the first comparison and an AND
// of the other two. A chain such as "x OR y OR z" is collected into one compound of three members,
// not nested pairs.
Predicate PredicateParser::parseOr(int depth)
{
    QList<Predicate> members{parseAnd(depth)};
    while (!failed()
           && ((peek().type == TokenType::Operator && peek().text == QLatin1String("OR")) || isKeyword(peek(), "OR"))) {
        next();
        members.append(parseAnd(depth));
    }
    if (failed())
        return {};
    // A single member is returned as it is, so a plain comparison does not get a compound wrapped
    // around it at each level.
    return members.size() == 1 ? members.front() : Predicate::orPredicate(members);
}

// Works like parseOr one level tighter. Members come from parseUnary, so an OR inside an AND needs
// parentheses.
Predicate PredicateParser::parseAnd(int depth)
{
    QList<Predicate> members{parseUnary(depth)};
    while (!failed()
           && ((peek().type == TokenType::Operator && peek().text == QLatin1String("AND")) || isKeyword(peek(), "AND"))) {
        next();
        members.append(parseUnary(depth));
    }
    if (failed())
        return {};
    return members.size() == 1 ? members.front() : Predicate::andPredicate(members);
}

Predicate PredicateParser::parseUnary(int depth)
{
    if (failed() || !enter(depth, peek().position))
        return {};
    // This refers to the lookahead slot itself. It must not be read after next(), since the
    // following peek() puts another token there; the branches below test it first and consume it
    // afterwards.
    const Token &t = peek();
    if ((t.type == TokenType::Operator && t.text == QLatin1String("NOT")) || isKeyword(t, "NOT")) {
        next();
        // NOT applies to the next unary predicate only: "NOT a == 1 AND b == 2" negates just the
        // first comparison. A long run of "!" goes one level deeper each time and so meets the
        // nesting limit.
        const Predicate inner = parseUnary(depth + 1);
        return failed() ? Predicate() : Predicate::notPredicate(inner);
    }
    // A parenthesis here opens a nested predicate, never an operand; parseExpression has no case
    // for one.
    if (t.type == TokenType::LeftParen) {
        next();
        const Predicate inner = parseOr(depth + 1);
        if (!expect(TokenType::RightParen, "')'"))
            return {};
        return inner;
    }
    if (isKeyword(t, "TRUEPREDICATE")) {
        next();
        return Predicate::truePredicate();
    }
    if (isKeyword(t, "FALSEPREDICATE")) {
        next();
        return Predicate::falsePredicate();
    }
    return parseComparison(depth);
}

// Reads an optional quantifier, the left expression, the operator with its options and the right
// expression. Both sides are parsed at the depth of the comparison itself.
Predicate PredicateParser::parseComparison(int depth)
{
    ComparisonModifier modifier = ComparisonModifier::Direct;
    bool negate = false;
    if (isKeyword(peek(), "ANY") || isKeyword(peek(), "SOME")) {
        modifier = ComparisonModifier::Any;
        next();
    } else if (isKeyword(peek(), "ALL")) {
        modifier = ComparisonModifier::All;
        next();
    } else if (isKeyword(peek(), "NONE")) {
        // There is no modifier for NONE, so it is built as the negation of ANY: NONE tags == "x"
        // becomes NOT (ANY tags == "x").
        modifier = ComparisonModifier::Any;
        negate = true;
        next();
    }
    const Expression left = parseExpression(depth);
    if (failed())
        return {};
    // Left unset on purpose of order: parseOperator fills it before it returns true, and it is not
    // read otherwise.
    PredicateOperator op;
    quint32 options = 0;
    if (!parseOperator(&op, &options))
        return {};
    // Taken before the expression is parsed, because its tokens are gone by the time a bad pattern
    // is reported.
    const qsizetype rightPosition = peek().position;
    const Expression right = parseExpression(depth);
    if (failed())
        return {};

    // A constant pattern, including one passed as an argument, is checked now so that the error
    // carries a position. A pattern from a key path or a variable has no value yet and is not
    // checked here.
    if (op == PredicateOperator::Matches && right.isConstant() && valueKind(right.constantValue()) == ValueKind::String) {
        QString reason;
        if (!isValidRegex(right.constantValue().toString(), options, &reason)) {
            fail(PredicateInvalidRegularExpression, rightPosition, QStringLiteral("bad regular expression (%1)").arg(reason));
            return {};
        }
    }
    const Predicate comparison = Predicate::comparison(left, right, op, modifier, options);
    return negate ? Predicate::notPredicate(comparison) : comparison;
}

// Sets *op from the symbol or word and adds the bits of an optional bracket to *options, which the
// caller must have set to 0. It accepts the bracket after any of the operators, "==" included.
bool PredicateParser::parseOperator(PredicateOperator *op, quint32 *options)
{
    const Token t = next();
    static const struct
    {
        const char *text;
        PredicateOperator op;
    } words[] = {
        {"==", PredicateOperator::EqualTo},
        {"!=", PredicateOperator::NotEqualTo},
        {"<", PredicateOperator::LessThan},
        {"<=", PredicateOperator::LessThanOrEqualTo},
        {">", PredicateOperator::GreaterThan},
        {">=", PredicateOperator::GreaterThanOrEqualTo},
        {"BEGINSWITH", PredicateOperator::BeginsWith},
        {"ENDSWITH", PredicateOperator::EndsWith},
        {"CONTAINS", PredicateOperator::Contains},
        {"LIKE", PredicateOperator::Like},
        {"MATCHES", PredicateOperator::Matches},
        {"IN", PredicateOperator::In},
        {"BETWEEN", PredicateOperator::Between},
    };
    bool found = false;
    for (const auto &w : words) {
        if ((t.type == TokenType::Operator && t.text == QLatin1String(w.text)) || isKeyword(t, w.text)) {
            *op = w.op;
            found = true;
            break;
        }
    }
    if (!found) {
        // If the lexer refused the text, t is a substitute End token and the real error is already
        // stored.
        if (!failed())
            fail(PredicateSyntaxError, t.position, QStringLiteral("expected a comparison operator"));
        return false;
    }
    if (peek().type == TokenType::LeftBracket) {
        next();
        if (!parseOptions(options))
            return false;
    }
    // Looking for the bracket reads the token after the operator, and that read can fail as well.
    return !failed();
}

// Accepts letters, a number, or letters followed by a comma and a number, and combines them all by
// OR. "[cd, 16]" sets the bits of c and d and the bit with value 16.
bool PredicateParser::parseOptions(quint32 *options)
{
    const auto bad = [this](qsizetype position) {
        fail(PredicateSyntaxError, position, QStringLiteral("bad comparison options"));
        return false;
    };
    const auto number = [&](const Token &t) {
        bool ok = false;
        // Base 0 lets the prefix choose the base, so here "0x10" is 16 and a leading zero means
        // octal: "010" is 8. As an operand, the same "010" goes through numberExpression and is
        // 10.
        const qulonglong bits = t.text.toULongLong(&ok, 0);
        if (!ok || bits > std::numeric_limits<quint32>::max())
            return bad(t.position);
        *options |= quint32(bits);
        return true;
    };
    Token t = next();
    if (t.type == TokenType::Identifier && !t.escaped) {
        for (const QChar c : t.text) {
            switch (c.toLower().unicode()) {
            case 'c': *options |= CaseInsensitiveComparison; break;
            case 'd': *options |= DiacriticInsensitiveComparison; break;
            case 'n': *options |= NormalizedComparison; break;
            case 'l': *options |= LocaleSensitiveComparison; break;
            default: return bad(t.position);
            }
        }
        if (peek().type == TokenType::Comma) {
            next();
            t = next();
            if (t.type != TokenType::Number || !number(t))
                return bad(t.position);
        }
    } else if (t.type != TokenType::Number || !number(t)) {
        return bad(t.position);
    }
    return expect(TokenType::RightBracket, "']'");
}

// Reads one operand. Its first token decides the form, and only braces, CAST and key paths read
// further.
Expression PredicateParser::parseExpression(int depth)
{
    if (failed() || !enter(depth, peek().position))
        return {};
    // A copy is needed, as the calls below replace the lookahead while the token is still in use.
    const Token t = next();
    switch (t.type) {
    case TokenType::Number:
        return numberExpression(t);
    case TokenType::String:
        return Expression::constant(t.text);
    case TokenType::Variable:
        return Expression::variable(t.text);
    case TokenType::Argument:
        return parseArgument(t);
    case TokenType::LeftBrace: {
        QList<Expression> elements;
        // Empty braces are allowed and give an empty aggregate. A trailing comma is not: in "{1,}"
        // the next element starts at the closing brace, which is no expression.
        if (peek().type != TokenType::RightBrace) {
            elements.append(parseExpression(depth + 1));
            while (!failed() && peek().type == TokenType::Comma) {
                next();
                elements.append(parseExpression(depth + 1));
            }
        }
        if (!expect(TokenType::RightBrace, "'}'"))
            return {};
        return Expression::aggregate(std::move(elements));
    }
    case TokenType::Identifier:
        // Escaped words go first, so "#null" is a key and not the null constant.
        if (t.escaped)
            return parseKeyPath(t);
        if (isKeyword(t, "NIL") || isKeyword(t, "NULL"))
            return Expression::constant(QVariant());
        if (isKeyword(t, "YES") || isKeyword(t, "TRUE"))
            return Expression::constant(true);
        if (isKeyword(t, "NO") || isKeyword(t, "FALSE"))
            return Expression::constant(false);
        if (isKeyword(t, "SELF")) {
            if (peek().type != TokenType::Dot)
                return Expression::evaluatedObject();
            next();
            // "SELF.name" yields the same key path as "name". A reserved word is accepted after
            // the dot, because nothing but a key can stand there.
            const Token key = next();
            if (key.type != TokenType::Identifier) {
                fail(PredicateSyntaxError, key.position, QStringLiteral("expected a key after \"SELF.\""));
                return {};
            }
            return parseKeyPath(key);
        }
        if (isKeyword(t, "CAST"))
            return parseCast(t.position, depth);
        // The words that mean something as an operand have been dealt with above, so a reserved
        // word left here, such as an operator in the wrong place, is an error. To use it as a key
        // it has to be written with #.
        if (isReservedWord(t.text)) {
            fail(PredicateSyntaxError, t.position, QStringLiteral("unexpected word \"%1\"").arg(t.text));
            return {};
        }
        return parseKeyPath(t);
    default:
        if (!failed())
            fail(PredicateSyntaxError, t.position, t.type == TokenType::End ? QStringLiteral("unexpected end of text")
                                                                            : QStringLiteral("expected an expression"));
        return {};
    }
}

// Collects the keys after the first for as long as a dot follows. Since the lexer skips spaces, "a
// . b" gives the path "a.b".
Expression PredicateParser::parseKeyPath(const Token &first)
{
    QStringList keys{first.text};
    while (!failed() && peek().type == TokenType::Dot) {
        next();
        const Token key = next();
        // After a dot a reserved word can only be a key.
        if (key.type != TokenType::Identifier) {
            fail(PredicateSyntaxError, key.position, QStringLiteral("expected a key after \".\""));
            return {};
        }
        keys.append(key.text);
    }
    return Expression::keyPath(keys.join(QLatin1Char('.')));
}

// Evaluates the cast while parsing and returns a plain constant, so no cast remains in the tree.
// Errors about the value point at the word CAST, and an unknown type name at the name.
Expression PredicateParser::parseCast(qsizetype position, int depth)
{
    if (!expect(TokenType::LeftParen, "'(' after CAST"))
        return {};
    const Expression operand = parseExpression(depth + 1);
    if (!expect(TokenType::Comma, "',' in CAST"))
        return {};
    const Token type = next();
    if (type.type != TokenType::String) {
        fail(PredicateSyntaxError, type.position, QStringLiteral("expected a type name in CAST"));
        return {};
    }
    if (!expect(TokenType::RightParen, "')' after CAST"))
        return {};
    QVariant value;
    // The operand must have a value now: literals, arguments, braces made of them and inner casts
    // do, while key paths, variables and SELF do not.
    if (!constantValue(operand, &value)) {
        fail(PredicateSyntaxError, position, QStringLiteral("CAST takes a constant"));
        return {};
    }
    const auto bad = [&]() {
        fail(PredicateSyntaxError, position, QStringLiteral("cannot make a %1 of this value").arg(type.text));
        return Expression();
    };
    const ValueKind kind = valueKind(value);
    const QString &name = type.text;
    // Type names are compared exactly, letter case included, unlike the keywords.
    if (name == QLatin1String("NSDate")) {
        if (kind == ValueKind::Date)
            return Expression::constant(value);
        const auto seconds = exactDecimal(value);
        if (!seconds)
            return bad();
        // The number is seconds from the platform's reference date. 1.5 becomes 1500 milliseconds
        // after scaling and rounding, and the offset added below moves it to the Unix epoch that
        // QDateTime counts from.
        const auto ms = seconds->multiplyByPowerOf10(3).rounded(0, RoundingMode::Plain).toInt64();
        // QDateTime covers far more; this keeps the arithmetic in range.
        constexpr qint64 kLimit = 1000LL * 3600 * 24 * 366 * 100000;
        if (!ms || *ms > kLimit || *ms < -kLimit)
            return bad();
        return Expression::constant(QDateTime::fromMSecsSinceEpoch(*ms + kReferenceDateOffsetMSecs, QTimeZone::utc()));
    }
    if (name == QLatin1String("NSData")) {
        if (kind == ValueKind::Data)
            return Expression::constant(value);
        if (kind != ValueKind::String)
            return bad();
        // Without the abort option Qt skips characters that are not base64 and returns whatever is
        // left; with it such text fails the cast.
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return bad();
        return Expression::constant(*decoded);
    }
    if (name == QLatin1String("NSURL")) {
        if (kind == ValueKind::Url)
            return Expression::constant(value);
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (kind != ValueKind::String || !url.isValid())
            return bad();
        return Expression::constant(url);
    }
    if (name == QLatin1String("NSSet")) {
        if (kind != ValueKind::List && kind != ValueKind::Set)
            return bad();
        return Expression::constant(QVariant::fromValue(VariantSet(collectionElements(value))));
    }
    if (name == QLatin1String("NSDictionary")) {
        // The dictionary is written as a flat list of keys and values in turn: {"a", 1, "b", 2}
        // maps a to 1 and b to 2. An odd count leaves a key without a value and is refused.
        const QVariantList pairs = value.toList();
        if (kind != ValueKind::List || pairs.size() % 2 != 0)
            return bad();
        QVariantMap map;
        for (qsizetype i = 0; i < pairs.size(); i += 2) {
            if (valueKind(pairs[i]) != ValueKind::String)
                return bad();
            // A key given twice keeps its later value, since insert replaces.
            map.insert(pairs[i].toString(), pairs[i + 1]);
        }
        return Expression::constant(map);
    }
    if (name == QLatin1String("NSDecimalNumber") || name == QLatin1String("NSNumber")) {
        // NSNumber keeps the number in the type it already has. NSDecimalNumber converts it, and a
        // number with no exact decimal form becomes not-a-number instead of failing the cast.
        if (kind == ValueKind::Number)
            return Expression::constant(name == QLatin1String("NSNumber") ? value
                                                                          : QVariant::fromValue(exactDecimal(value).value_or(Decimal::notANumber())));
        if (kind != ValueKind::String)
            return bad();
        const QString text = value.toString();
        if (name == QLatin1String("NSDecimalNumber")) {
            const Decimal d = Decimal::fromString(text);
            // fromString reports unreadable text as NaN too, so the text has to be compared to
            // tell that from a NaN that was asked for.
            if (d.isNaN() && text != QLatin1String("NaN"))
                return bad();
            return Expression::constant(QVariant::fromValue(d));
        }
        if (text == QLatin1String("NaN"))
            return Expression::constant(std::numeric_limits<double>::quiet_NaN());
        if (text == QLatin1String("Infinity"))
            return Expression::constant(std::numeric_limits<double>::infinity());
        if (text == QLatin1String("-Infinity"))
            return Expression::constant(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return bad();
        // Text cast to NSNumber becomes a double even when it is whole: "42" gives 42.0, whereas
        // the bare literal 42 gives a qint64.
        return Expression::constant(d);
    }
    if (name == QLatin1String("NSString")) {
        if (kind == ValueKind::String)
            return Expression::constant(value);
        if (kind == ValueKind::Number)
            return Expression::constant(numberText(value));
        return bad();
    }
    fail(PredicateSyntaxError, type.position, QStringLiteral("unknown CAST type \"%1\"").arg(name));
    return {};
}

// Takes the next argument and checks it against the specifier. The index moves on before the
// check, and arguments left over at the end are not reported.
Expression PredicateParser::parseArgument(const Token &token)
{
    if (m_argumentIndex >= m_arguments.size()) {
        fail(PredicateMissingArgument, token.position, QStringLiteral("no argument for %%1").arg(token.text));
        return {};
    }
    const QVariant argument = m_arguments[m_argumentIndex++];
    const ValueKind kind = valueKind(argument);
    const auto bad = [&](const QString &why) {
        fail(PredicateBadArgument, token.position, why);
        return Expression();
    };
    const char16_t conversion = token.text.front().unicode();
    switch (conversion) {
    case '@':
        // Any value is taken unchanged, a null one included.
        return Expression::constant(argument);
    case 'K': {
        if (kind != ValueKind::String)
            return bad(QStringLiteral("%K needs a text argument"));
        const QString path = argument.toString();
        // The path comes from the argument and has not been through the lexer, so each part
        // between dots is checked here.
        for (const QString &key : path.split(QLatin1Char('.'))) {
            if (!isValidKey(key))
                return bad(QStringLiteral("\"%1\" is not a key path").arg(path.left(100)));
        }
        return Expression::keyPath(path);
    }
    case 's':
        if (kind != ValueKind::String)
            return bad(QStringLiteral("%s needs a text argument"));
        return Expression::constant(argument);
    case 'f':
        if (kind != ValueKind::Number)
            return bad(QStringLiteral("%f needs a number argument"));
        // QVariant has no built-in conversion for Decimal, so it is unpacked and converted by its
        // own method.
        return Expression::constant(argument.metaType() == QMetaType::fromType<Decimal>() ? argument.value<Decimal>().toDouble()
                                                                                         : argument.toDouble());
    // Handles both d and u. The letter does not decide the sign; the type of the argument does.
    default: {
        if (kind != ValueKind::Number)
            return bad(QStringLiteral("%d needs a number argument"));
        if (argument.metaType() == QMetaType::fromType<Decimal>()) {
            const auto value = argument.value<Decimal>().toInt64();
            if (!value)
                return bad(QStringLiteral("the number does not fit %d"));
            return Expression::constant(qint64(*value));
        }
        if (argument.typeId() == QMetaType::Double || argument.typeId() == QMetaType::Float) {
            // Fractions are cut towards zero, as 2.9 gives 2 and -2.9 gives -2.
            const double d = std::trunc(argument.toDouble());
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // is refused as well. 9.2e18 lies just below the qint64 maximum of about 9.22e18,
            // which keeps the cast below defined.
            if (!(d >= -9.2e18 && d <= 9.2e18))
                return bad(QStringLiteral("the number does not fit %d"));
            return Expression::constant(qint64(d));
        }
        // Unsigned 64-bit values stay unsigned, because the upper half of their range would turn
        // negative as a qint64.
        if (argument.typeId() == QMetaType::ULongLong || argument.typeId() == QMetaType::ULong)
            return Expression::constant(argument.toULongLong());
        return Expression::constant(argument.toLongLong());
    }
    }
}

// Picks the type of a literal: qint64 where a whole number fits, Decimal for fractions and larger
// values, double as the last resort. So 42 is a qint64 and 1.5 a Decimal.
Expression PredicateParser::numberExpression(const Token &token)
{
    QString text = token.text;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);

    if (text.size() > 1 && text[0] == QLatin1Char('0') && text[1].isLetter()) {
        const QChar prefix = text[1].toLower();
        const int base = prefix == QLatin1Char('x') ? 16 : prefix == QLatin1Char('o') ? 8 : 2;
        quint64 value = 0;
        bool ok = text.size() > 2;
        for (qsizetype i = 2; ok && i < text.size(); ++i) {
            const int digit = digitValue(text[i]);
            // The division tests beforehand that value * base + digit still fits in 64 bits, since
            // unsigned overflow would wrap unnoticed. With base 16, a seventeenth significant
            // digit fails here. The digit 99 fails the first half for any base.
            ok = digit < base && value <= (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base);
            value = value * quint64(base) + quint64(ok ? digit : 0);
        }
        if (!ok) {
            fail(PredicateSyntaxError, token.position, QStringLiteral("malformed number"));
            return {};
        }
        // Up to the qint64 maximum the negation cannot overflow. Anything larger, up to
        // 0xFFFFFFFFFFFFFFFF, goes to Decimal below with the sign passed separately.
        if (value <= quint64(std::numeric_limits<qint64>::max()))
            return Expression::constant(negative ? -qint64(value) : qint64(value));
        return Expression::constant(QVariant::fromValue(Decimal::fromParts(Decimal::Mantissa(value), 0, negative)));
    }

    const bool integral = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    if (integral) {
        bool ok = false;
        // Converts the token with its sign, so that the smallest qint64, whose digits alone would
        // be one too large, still fits. A whole number beyond the range falls through to Decimal.
        const qint64 value = token.text.toLongLong(&ok);
        if (ok)
            return Expression::constant(value);
    }
    // A literal is a Decimal unless its digits reach beyond the Decimal
    // range (too large, or finer than its smallest step); then a double.
    const Decimal d = Decimal::fromString(token.text);
    // The NaN test catches what fromString cannot represent; the exponent test catches literals
    // with digits below the smallest Decimal step. It uses the text without the sign, as
    // lowestDigitExponent expects.
    if (!d.isNaN() && lowestDigitExponent(text) >= Decimal::kMinExponent)
        return Expression::constant(QVariant::fromValue(d));
    return Expression::constant(token.text.toDouble());
}

} // namespace mirvo
