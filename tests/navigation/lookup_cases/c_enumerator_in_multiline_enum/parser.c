/*
 * Reads the next token and returns 0 only when it is an identifier.
 */
#include "lexer.h"

static int
expect_ident(const char **cursor, struct token *tok)
{
    if (next_token(cursor, tok) != 0)
        return -1;
    return tok->kind == TOKEN_IDENT ? 0 : -1;
}
