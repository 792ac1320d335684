#pragma once

#include "builders/CustomTagWindow.h"
#include "intake/MergeTagValues.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The custom-tag window (TTagForm, "Tag Editor") and the merge tag window
// (TMergeTagForm, "Merge Tag Editor"): fixed dialogs that edit a values
// model the run reads. Every typed value goes into the model at once; the
// check box enables the value boxes; the check box and the texts are stored
// in settings.ini when the window closes ("Close" or Escape). While one is
// open the main window takes no input.

class TTagForm : public QWidget
{
    Q_OBJECT
public:
    // Reads the stored check box and texts into values.
    TTagForm(NamingTagWindow &values, const QString &settingsFile, QWidget *parent = nullptr);

    void showWindow();

    QCheckBox *UseValuesBtn = nullptr;
    QLineEdit *ArtistEdit = nullptr;
    QLineEdit *AlbumEdit = nullptr;
    QLineEdit *PerformerEdit = nullptr;
    QLineEdit *GenreEdit = nullptr;
    QLineEdit *DateEdit = nullptr;
    QPushButton *CloseBtn = nullptr;

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showValues();
    void UseValuesBtnClick();

    NamingTagWindow &m_values;
    QString m_settingsFile;
};

class TMergeTagForm : public QWidget
{
    Q_OBJECT
public:
    TMergeTagForm(MergeTagValues &values, const QString &settingsFile, QWidget *parent = nullptr);

    void showWindow();

    // The artwork file dialog: the chosen image, or empty when cancelled.
    std::function<QString(QWidget *parent, const QString &start)> chooseArtwork;

    QCheckBox *UseValuesBtn = nullptr;
    QLineEdit *TitleEdit = nullptr;
    QLineEdit *ArtistEdit = nullptr;
    QLineEdit *AlbumEdit = nullptr;
    QLineEdit *PerformerEdit = nullptr;
    QLineEdit *GenreEdit = nullptr;
    QLineEdit *DateEdit = nullptr;
    QLineEdit *ArtworkPathEdit = nullptr;
    QPushButton *ArtworkBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showValues();
    void UseValuesBtnClick();
    void ArtworkBtnClick();

    MergeTagValues &m_values;
    QString m_settingsFile;
};

// The filter of the merge tag window's artwork dialog.
QString ArtworkFileFilter();
