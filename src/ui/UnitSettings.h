#pragma once

#include "app/AppFolders.h"

#include <QWidget>

#include <functional>

class DesktopActions;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QTabWidget;
class UserPrompt;
struct GeneralSettings;

// The general settings window ("Settings [ESC to close]"): seven pages that
// edit the program-wide GeneralSettings model. It loads the model from
// settings.ini when it is created and saves it when it closes (Escape and
// the close box alike). It is a window of its own, without a parent, so that
// the main window can be disabled while it is open; the main window re-enables
// itself and applies the presentation values on closed().
class TSettingsForm : public QWidget
{
    Q_OBJECT
public:
    using ChooseFolder = std::function<QString(QWidget *parent, const QString &start)>;
    enum Page { GeneralPage = 0, EncodingPage, ArtworkPage, ReplayGainPage, FileAddingPage,
                CdRipperPage, InterfacePage };

    TSettingsForm(GeneralSettings &settings, const AppFolders &folders, UserPrompt &prompt,
                  DesktopActions &desktop, ChooseFolder chooseFolder, QWidget *parent = nullptr);
    ~TSettingsForm() override;

    // Shows the window on a page (an index outside the pages shows
    // "General"); -1 shows the page shown last.
    void showPage(int page = -1);
    // Shows the model again after it was changed elsewhere, with the rules.
    void refreshControls();
    // Writes the model to settings.ini; false when the file cannot be written.
    bool saveSettings();
    // The current output folder, which the temporary folder must not hold.
    void setOutputFolderSource(std::function<QString()> source) { m_outputFolder = std::move(source); }

    GeneralSettings &settings() { return m_settings; }

Q_SIGNALS:
    // The window closed and saved.
    void closed();
    // Presentation values that the main window follows at once.
    void postEncodeActionChanged(int index);
    void extraColumnsChanged(bool show);
    void toolbarTextChanged(bool show);
    void trimmingChanged(bool dontUseTrimming);

public Q_SLOTS:
    void SelectTmpBtnClick();
    void ResetTmpBtnClick();
    void ResetProcessBtnClick();
    void RGResetBtnClick();
    void SeeLogBtnClick();
    void sButton1Click(); // Help
    void sButton3Click(); // Reset of the CDDB settings and of the lookup choice
    void MBResetBtnClick(); // Reset of the MusicBrainz and Cover Art Archive settings
    void ShellRegisterBtnClick();
    void ShellUnregisterBtnClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Page builders (UnitSettingsPages.cpp).
    QWidget *makeGeneralPage();
    QWidget *makeEncodingPage();
    QWidget *makeArtworkPage();
    QWidget *makeReplayGainPage();
    QWidget *makeFileAddingPage();
    QWidget *makeCdRipperPage();
    QWidget *makeInterfacePage();

    // Controls bound to a member of the model: a change writes the model and
    // runs the rules; refreshControls() writes the controls from the model.
    QCheckBox *check(QWidget *parent, const char *name, const QString &caption,
                     bool GeneralSettings::*member);
    QComboBox *list(QWidget *parent, const char *name, const QStringList &items,
                    int GeneralSettings::*member);
    QLineEdit *edit(QWidget *parent, const char *name, QString GeneralSettings::*member,
                    int minimum = -1);
    QWidget *button(QWidget *parent, const char *name, const QString &caption,
                    void (TSettingsForm::*handler)());
    void applyRules();
    void loadAndCheck();
    // The program folder's icon, which "Register shell extension" puts into
    // the user's icon theme.
    QString programIconFile() const;

    GeneralSettings &m_settings;
    AppFolders m_folders;
    UserPrompt &m_prompt;
    DesktopActions &m_desktop;
    ChooseFolder m_chooseFolder;
    std::function<QString()> m_outputFolder;
    QTabWidget *m_pages = nullptr;
    QSlider *m_replayGainBar = nullptr;
    QLineEdit *m_replayGainEdit = nullptr;
    QVector<std::function<void()>> m_refreshers;
    bool m_refreshing = false;
};

