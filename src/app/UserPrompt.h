#pragma once

#include <QString>

// What core asks of a person. The window answers with message boxes and the
// tray; batch mode answers from its options; tests answer with a recorder.
class UserPrompt
{
public:
    enum class Icon { Error, Warning, Information, Question };

    virtual ~UserPrompt() = default;

    // A message box with one OK button. Titles are the program's own:
    // "Fatal Error", "Error", "Warning", "Info".
    virtual void message(const QString &title, const QString &text, Icon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text, Icon icon) = 0;
    // A tray balloon (skipped quietly where there is no tray).
    virtual void balloon(const QString &title, const QString &text) = 0;
};
