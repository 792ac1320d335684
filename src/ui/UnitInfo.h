#pragma once

#include "intake/InfoReport.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class LogWriter;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class UserPrompt;
struct TTagInfo;

// The information window ("File Info [ESC to close]"): what libmediainfo,
// the probe tool and the tag reader know about one list entry, on the tabs
// "MediaInfo" (tree InfoList), "FFProbe" (memo FFProbeList) and "Tags"
// (TagList). It is not modal and keeps nothing once closed.
//
// The main window's InfoBtnClick does nothing without a selected entry and
// otherwise calls showFor(entry's SourceFile, entry's Tags).
class TInfoForm : public QWidget
{
    Q_OBJECT
public:
    // Asks for the file a page is exported to, proposing a name; empty cancels.
    using SaveFileChooser = std::function<QString(const QString &proposedName)>;

    // The prompt reports an export that cannot be written; the log gets the
    // probe tool's time-out line (may be null). The probe tool is the tool
    // table's unless setProbeToolPath() names another.
    TInfoForm(UserPrompt &prompt, LogWriter *log, QWidget *parent = nullptr);

    void setProbeToolPath(const QString &path) { m_probeToolPath = path; }
    // Replaces the save dialog (tests).
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }

    // Fills the three tabs for a source and its entry's tag record, then
    // shows the window.
    void showFor(const QString &sourceFile, const TTagInfo &tags);

    // The report lines kept for the export (empty once closed).
    const QStringList &reportLines() const { return m_reportLines; }

public Q_SLOTS:
    // "Export to text file": the active tab's text, only while the MediaInfo
    // tree is not empty.
    void ExportBtnClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeButtons();
    void ShowFileInfo(const QString &sourceFile);
    void fillTree(const QStringList &reportLines);
    void fillTags(const TTagInfo &tags);
    QStringList pageLines(InfoPage page) const;
    void clearPages();

    UserPrompt &m_prompt;
    LogWriter *m_log;
    QString m_probeToolPath;
    SaveFileChooser m_chooseSaveFile;
    bool m_busy = false;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPlainTextEdit *m_probeMemo = nullptr;
    QTreeWidget *m_tagList = nullptr;
    QStringList m_reportLines;
};
