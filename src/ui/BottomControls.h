#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The controls under both function tabs: destination folder, "Convert to:"
// with the preset and codec pages, codec options, the codec summary and the
// "Start" / "Rip" button that share one place.
class BottomControls : public QWidget
{
    Q_OBJECT
public:
    explicit BottomControls(QWidget *parent = nullptr);

    QLineEdit *DirectoryEdit = nullptr;
    QPushButton *SelectDirBtn = nullptr;
    QToolButton *OutputBtn = nullptr;
    QCheckBox *SameAsSourceBtn = nullptr;

    QComboBox *ModeSelectionList = nullptr;
    QStackedWidget *EncodeModePages = nullptr;
    QComboBox *ProfilesList = nullptr;
    QLineEdit *EditSearch = nullptr;
    QComboBox *AudioCodecList = nullptr;
    QPushButton *PrevCodecBtn = nullptr;
    QPushButton *NextCodecBtn = nullptr;

    QPushButton *CodecSettingsBtn = nullptr;
    QLabel *SummaryLabel = nullptr;
    QPushButton *StartBtn = nullptr;
    QPushButton *RipBtn = nullptr;

private:
    QWidget *buildDestinationRow();
    QWidget *buildEncodeModeRow();
    QWidget *buildPresetsPage();
    QWidget *buildCodecsPage();
};

// Pages of EncodeModePages, in the order of ModeSelectionList.
enum EncodeModePage { PresetsPage = 0, CodecsPage = 1 };
