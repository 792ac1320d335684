#pragma once

#include "app/LogPages.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class UserPrompt;

// The log window ("Logs/Outputs"): one page per log file, the "Main" page
// also taking lines meant for the window only. Pages are loaded from the
// files of the settings folder when the window is shown and emptied when it
// is closed.
class TLogForm : public QWidget
{
    Q_OBJECT
public:
    // Asks for the file a page is saved to, proposing a name; empty cancels.
    using SaveFileChooser = std::function<QString(const QString &proposedName)>;

    TLogForm(const QString &settingsFolder, UserPrompt &prompt, QWidget *parent = nullptr);

    // The folder the support bundle goes to (the desktop unless set).
    void setDesktopFolder(const QString &folder) { m_desktopFolder = folder; }
    // What the bundle encloses besides the logs: the settings files and the
    // versions report, made when the bundle is.
    void setBundleExtras(const QStringList &settingsFiles, std::function<QStringList()> versions)
    {
        m_settingsFiles = settingsFiles;
        m_versions = std::move(versions);
    }
    // Replaces the save dialog (tests, batch use).
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }

    // The lines a page shows.
    QStringList pageLines(LogPage page) const;
    // The slot (1 to 16) chosen in the "Encoders" page's list.
    int chosenSlot() const;

public Q_SLOTS:
    // Appends a line to the "Main" page only (connect the log writer's
    // outputLineAdded here).
    void AddOutputLine(const QString &line);
    // Loads every page from its file.
    void ReloadAll();
    // Reloads when the window is shown (end of a run, stop).
    void ReloadIfShown();
    // The main menu's "Create log.zip": reload the pages, then build the bundle.
    void CreateLogBundleFromFiles();

    void SaveBtnClick();
    void ClearBtnClick();
    void ClearAllBtnClick();
    void CreateZipBtnClick();
    void EncodersListChange();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makePage(LogPage page);
    QWidget *makeButtons();
    QPlainTextEdit *textBox(LogPage page) const;
    LogPage currentPage() const;
    QString pageFile(LogPage page) const;
    void setPageLines(LogPage page, const QStringList &lines);
    void loadPage(LogPage page);
    void clearPages();

    QString m_settingsFolder;
    QString m_desktopFolder;
    UserPrompt &m_prompt;
    SaveFileChooser m_chooseSaveFile;
    QStringList m_settingsFiles;
    std::function<QStringList()> m_versions;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_encodersList = nullptr;
    std::array<QPlainTextEdit *, LogPageCount> m_textBoxes{};
};
