#pragma once

#include "core/Error.h"
#include "predicate/Expression.h"
#include "predicate/Predicate.h"

#include <QString>
#include <QVariantList>

// Reads predicate format text (the grammar is in Predicate.h) by recursive
// descent over tokens read on demand. The depth of nested parentheses, NOTs,
// aggregates and CASTs is capped, so hostile text cannot exhaust the stack.
namespace mirvo {

class PredicateParser
{
public:
    PredicateParser(const QString &format, const QVariantList &arguments);

    Predicate parse(Error *error);

private:
    enum class TokenType {
        End,
        Identifier, // a word; `escaped` when written with "#"
        Number,
        String,
        Variable,
        Argument, // text is the conversion: "@", "K", "d", "f", "s"
        LeftParen,
        RightParen,
        LeftBrace,
        RightBrace,
        LeftBracket,
        RightBracket,
        Comma,
        Dot,
        Operator, // text is the canonical spelling: "==", "!=", "<", "<=", ">", ">=", "AND", "OR", "NOT"
    };

    struct Token
    {
        TokenType type = TokenType::End;
        QString text;
        qsizetype position = 0;
        bool escaped = false;
    };

    // Lexer
    const Token &peek();
    Token next();
    bool readToken(Token *token);
    bool readString(QChar quote, Token *token);
    bool readNumber(Token *token);
    bool readArgument(Token *token);
    bool isKeyword(const Token &token, const char *word) const;

    // Parser
    Predicate parseOr(int depth);
    Predicate parseAnd(int depth);
    Predicate parseUnary(int depth);
    Predicate parseComparison(int depth);
    bool parseOperator(PredicateOperator *op, quint32 *options);
    bool parseOptions(quint32 *options);
    Expression parseExpression(int depth);
    Expression parseKeyPath(const Token &first);
    Expression parseCast(qsizetype position, int depth);
    Expression parseArgument(const Token &token);
    Expression numberExpression(const Token &token);
    bool enter(int depth, qsizetype position);
    bool expect(TokenType type, const char *what);

    void fail(int code, qsizetype position, const QString &reason);
    bool failed() const { return !m_error.isNull(); }

    const QString m_format;
    const QVariantList m_arguments;
    qsizetype m_argumentIndex = 0;
    qsizetype m_position = 0;
    Token m_lookahead;
    bool m_hasLookahead = false;
    Error m_error;
};

} // namespace mirvo
