#pragma once

#include "intake/FileListAdder.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The "Adding Files" window shown while sources are added: the name of the
// file being added and an "Abort" button. While it is up the main window is
// disabled and the list does not repaint.
class AddingFilesForm : public QDialog, public AddProgress
{
    Q_OBJECT
public:
    // `mainWindow` is disabled and covered while adding, `list` stops
    // repainting; `onAbort` runs when "Abort" is pressed.
    AddingFilesForm(QWidget *mainWindow, QWidget *list, std::function<void()> onAbort);

    void begin() override;
    void showCurrentFile(const QString &fileName) override;
    void end() override;

    QLabel *CurrentFileLabel = nullptr;
    QPushButton *AbortBtn = nullptr;

private:
    QWidget *m_mainWindow;
    QWidget *m_list;
    std::function<void()> m_onAbort;
};
