/*
 * Declares token kinds, a token as a kind plus start pointer and length, and next_token.
 */
#ifndef LEXER_H
#define LEXER_H

enum token_kind {
    TOKEN_EOF,
    TOKEN_IDENT,
    TOKEN_NUMBER,
    TOKEN_STRING,
    TOKEN_PUNCT
};

struct token {
    enum token_kind kind;
    const char *start;
    int length;
};

int next_token(const char **cursor, struct token *tok);

#endif
