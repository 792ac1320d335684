#pragma once

#include <QObject>

class TMainForm;

// The file list of the converter tab: adding sources, moving and removing
// rows, the audio-track chooser and the list's pop-up menu.
class FileListController : public QObject
{
    Q_OBJECT
public:
    explicit FileListController(TMainForm &form);

public Q_SLOTS:
    void AddFiles1Click();
    void AddFolder1Click();
    void AddFolderTree1Click();
    // The one entry point through which every source enters the list.
    void AddSource(const QString &path);
    void UpBtnClick();
    void DownBtnClick();
    void RemoveBtnClick();
    void RemoveAllBtnClick();
    void FileListClick();
    void FileListColumnClick(int column);
    void AudioTrackListChange();
    void OpenDirectory1Click();
    void ListMenuPopup(const QPoint &pos);

private:
    void connectSignals();

    TMainForm &m_form;
};
