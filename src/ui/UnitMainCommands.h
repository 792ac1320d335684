#pragma once

#include <QObject>

class QMenu;
class QWidget;
class TMainForm;

// The main window's small commands: drop-down buttons, menu items that open
// windows, links or folders, the destination folder controls, the tab change,
// resizing and the two "Exit" items.
class MainCommands : public QObject
{
    Q_OBJECT
public:
    explicit MainCommands(TMainForm &form);

public Q_SLOTS:
    void AddBtnClick();
    void TagEditorBtnClick();
    void AudioEffectsBtnClick();
    void G1Click();
    void EncodingSettingsBtnClick();
    void LogsOutput1Click();
    void SelectAll1Click();
    void Exit1Click();
    void E1Click();
    void Homepage1Click();
    void Morefreetools1Click();
    void Contacttechnicalsupport1Click();
    void SeeLogtxt1Click();
    void DownloadNeroAACTools1Click();
    void SelectDirBtnClick();
    void OutputBtnClick();
    void SameAsSourceBtnClick();
    void PostEncodeListChange();
    void MainSummarListDblClick();
    void AftenBitrateEditMouseLeave(QObject *numberBox);
    void FunctionPagesChange();
    void FormResize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectSignals();
    // Opens a menu at the button's lower left corner.
    void dropDown(QWidget *button, QMenu *menu);
    // Opens a branding link with the wait cursor shown.
    void openLink(const QString &link);

    TMainForm &m_form;
    // The watched label, held here: its events still come while the form
    // is being destroyed, when the form's own members are no longer called.
    QObject *m_summaryLabel = nullptr;
};

// The encoder vendor's download page for the Nero AAC encoder.
extern const char NeroAacDownloadPage[];
