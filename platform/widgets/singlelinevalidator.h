// Keeps a line edit to one line, as a one-line edit box is: text that comes in with line breaks
// (a paste, a middle-click paste, a drop) keeps only what stands before its first line break.
#pragma once

#include <QValidator>

class SingleLineValidator : public QValidator
{
    Q_OBJECT

public:
    explicit SingleLineValidator(QObject *parent = nullptr);

    // `input` is the text after the change and `position` the caret, which stands at the end of
    // what came in; that part is cut at its first CR or LF. Every text is acceptable.
    State validate(QString &input, int &position) const override;
};
