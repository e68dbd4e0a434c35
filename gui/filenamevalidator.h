// Accepts plain file names: letters, digits, "_", blanks, "." and "-".
// Blank texts and texts of dots only ("." and ".." name folders) are not
// finished names yet.
#pragma once

#include <QValidator>

class FileNameValidator : public QValidator
{
public:
    explicit FileNameValidator(QObject *parent = nullptr, const char *name = nullptr);

    State validate(QString &text, int &position) const override;
};
