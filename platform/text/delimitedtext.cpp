/*
 * Splits delimited text into a list holding owned copies of its tokens.
 */
#include "delimitedtext.h"

QStringList DelimitedText::split(QStringView text)
{
    QStringList tokens;
    DelimitedText splitter;
    splitter.forEachToken(text, [&](const Token &token) { tokens.append(token.text.toString()); });
    return tokens;
}
