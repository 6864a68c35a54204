#include "lexer.h"

#include <gtest/gtest.h>

// A small translation unit for the lexer to chew on.
static const char* kSource = R"(
unsigned checksum(const char *data, int size)
{
    return 0;
}
)";

TEST(Lexer, CountsTokens) {
    EXPECT_EQ(countTokens(kSource), 16);
}
