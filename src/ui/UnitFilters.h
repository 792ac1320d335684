#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QToolButton;
struct EffectsSettings;

// The effects window: "Enable", volume, normalise, multithreaded, clipping
// guard and speed. It edits an EffectsSettings model that its owner keeps
// (the file builders read it), loads the model from settings.ini when it is
// created and writes all seven keys when it closes (also by Esc). It is
// modeless: the main window stays usable while it is open.
class TFiltersForm : public QWidget
{
    Q_OBJECT
public:
    TFiltersForm(EffectsSettings &settings, const QString &settingsFile, QWidget *parent = nullptr);

    // Shows the window in front ("Filters").
    void showWindow();
    // Shows the model again after it was changed elsewhere.
    void refreshControls();
    // Writes the model to settings.ini; false when the file cannot be written.
    bool saveSettings();

Q_SIGNALS:
    // The model changed (a control was edited, or the window loaded it).
    void effectsChanged(bool enabled);
    // The window closed and saved.
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QCheckBox *addCheck(const char *name, bool EffectsSettings::*member);
    void buildControls();
    void takeControls();
    void applyRules();

    EffectsSettings &m_settings;
    QString m_settingsFile;
    bool m_refreshing = false;
    QCheckBox *EnableBtn = nullptr;
    QCheckBox *VolumeBtn = nullptr;
    QSpinBox *VolumeEdit = nullptr;
    QCheckBox *NormBtn = nullptr;
    QCheckBox *ThreadBtn = nullptr;
    QCheckBox *GuardBtn = nullptr;
    QLabel *SpeedLabel = nullptr;
    QDoubleSpinBox *SpeedEdit = nullptr;
};

// The two images of the main window's Filters button: 0 while effects are
// on, 1 while they are off.
QIcon FiltersButtonIcon(int image);
// Gives the Filters button the image and hint of the effects state.
void ShowFiltersButtonState(QToolButton *button, bool effectsEnabled);

// The speed edit's value as stored: "100", "150.5"; a text that is not a
// number reads as 100.
double SpeedPercentFromText(const QString &text);
QString SpeedTextFromPercent(double percent);
