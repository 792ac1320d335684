#include "ui/UnitTagForm.h"

#include "common/IniFile.h"
#include "intake/TagDateText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <limits>

namespace {

QLineEdit *valueEdit(QWidget *parent, const char *name, QString *target)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(std::numeric_limits<int>::max()); // long values stay whole
    QObject::connect(edit, &QLineEdit::textChanged, parent,
                     [target](const QString &text) { *target = text; });
    return edit;
}

// The date boxes take a year, a year and month or a whole date; what is
// left half typed when editing ends is cut back to the complete date it
// begins with.
class TagDateValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        switch (FitOfDateText(input)) {
        case DateTextFit::Complete:
            return Acceptable;
        case DateTextFit::Partial:
            return Intermediate;
        case DateTextFit::Refused:
            break;
        }
        return Invalid;
    }
    void fixup(QString &input) const override { input = CompleteDatePart(input); }
};

void acceptDates(QLineEdit *edit)
{
    edit->setValidator(new TagDateValidator(edit));
    edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
}

// A date box half typed when its window closes keeps the complete part.
void completeDate(QLineEdit *edit)
{
    const QString complete = CompleteDatePart(edit->text());
    if (complete != edit->text())
        edit->setText(complete);
}

QCheckBox *useValuesBox(QWidget *parent, const QString &caption, bool *target)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("UseValuesBtn"));
    QObject::connect(box, &QCheckBox::toggled, parent, [target](bool on) { *target = on; });
    return box;
}

QPushButton *closeButton(QWidget *window)
{
    auto *button = new QPushButton(QStringLiteral("Close"), window);
    button->setObjectName(QStringLiteral("CloseBtn"));
    QObject::connect(button, &QPushButton::clicked, window, &QWidget::close);
    return button;
}

void setupDialog(QWidget *window, const char *name, const QString &caption)
{
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(caption);
    // The main window takes no input while the dialog is open.
    window->setWindowModality(Qt::WindowModal);
}

void storeValues(const QString &settingsFile,
                   const std::function<void(IniFile &)> &write)
{
    if (settingsFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    IniFile ini(settingsFile);
    write(ini);
    ini.save();
}

void raiseWindow(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

QString ArtworkFileFilter()
{
    return QStringLiteral("Image files (*.jpg *.jpeg *.bmp *.png *.gif)");
}

// ---- TTagForm ----

TTagForm::TTagForm(NamingTagWindow &values, const QString &settingsFile, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_values(values),
      m_settingsFile(settingsFile)
{
    setupDialog(this, "TagForm", QStringLiteral("Tag Editor"));
    if (!settingsFile.isEmpty())
        m_values.values = ReadCustomTags(IniFile(settingsFile));

    UseValuesBtn = useValuesBox(this, QStringLiteral("Applying custom tags to all files in the list"),
                                &m_values.values.useValues);
    ArtistEdit = valueEdit(this, "ArtistEdit", &m_values.values.artist);
    AlbumEdit = valueEdit(this, "AlbumEdit", &m_values.values.album);
    PerformerEdit = valueEdit(this, "PerformerEdit", &m_values.values.performer);
    GenreEdit = valueEdit(this, "GenreEdit", &m_values.values.genre);
    DateEdit = valueEdit(this, "DateEdit", &m_values.values.date);
    acceptDates(DateEdit);
    CloseBtn = closeButton(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Artist:"), ArtistEdit);
    form->addRow(QStringLiteral("Album:"), AlbumEdit);
    form->addRow(QStringLiteral("Performer:"), PerformerEdit);
    form->addRow(QStringLiteral("Genre:"), GenreEdit);
    form->addRow(QStringLiteral("Date:"), DateEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(UseValuesBtn);
    layout->addLayout(form);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(UseValuesBtn, &QCheckBox::toggled, this, &TTagForm::UseValuesBtnClick);
    showValues();
}

void TTagForm::showValues()
{
    UseValuesBtn->setChecked(m_values.values.useValues);
    ArtistEdit->setText(m_values.values.artist);
    AlbumEdit->setText(m_values.values.album);
    PerformerEdit->setText(m_values.values.performer);
    GenreEdit->setText(m_values.values.genre);
    DateEdit->setText(m_values.values.date);
    UseValuesBtnClick();
}

void TTagForm::UseValuesBtnClick()
{
    for (QLineEdit *edit : {ArtistEdit, AlbumEdit, PerformerEdit, GenreEdit, DateEdit})
        edit->setEnabled(UseValuesBtn->isChecked());
}

void TTagForm::showWindow()
{
    showValues();
    raiseWindow(this);
}

void TTagForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TTagForm::closeEvent(QCloseEvent *event)
{
    completeDate(DateEdit);
    storeValues(m_settingsFile, [this](IniFile &ini) { WriteCustomTags(m_values.values, ini); });
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

// ---- TMergeTagForm ----

TMergeTagForm::TMergeTagForm(MergeTagValues &values, const QString &settingsFile, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_values(values),
      m_settingsFile(settingsFile)
{
    setupDialog(this, "MergeTagForm", QStringLiteral("Merge Tag Editor"));
    if (!settingsFile.isEmpty())
        m_values = ReadMergeTags(IniFile(settingsFile));
    chooseArtwork = [](QWidget *parent, const QString &start) {
        return QFileDialog::getOpenFileName(parent, QString(), start, ArtworkFileFilter());
    };

    UseValuesBtn = useValuesBox(this, QStringLiteral("Write these tags to merged file"),
                                &m_values.useValues);
    TitleEdit = valueEdit(this, "TitleEdit", &m_values.title);
    ArtistEdit = valueEdit(this, "ArtistEdit", &m_values.artist);
    AlbumEdit = valueEdit(this, "AlbumEdit", &m_values.album);
    PerformerEdit = valueEdit(this, "PerformerEdit", &m_values.performer);
    GenreEdit = valueEdit(this, "GenreEdit", &m_values.genre);
    DateEdit = valueEdit(this, "DateEdit", &m_values.date);
    acceptDates(DateEdit);
    ArtworkPathEdit = valueEdit(this, "ArtworkPathEdit", &m_values.artworkPath);
    ArtworkBtn = new QPushButton(QStringLiteral("..."), this);
    ArtworkBtn->setObjectName(QStringLiteral("ArtworkBtn"));
    ArtworkBtn->setToolTip(QStringLiteral("Choose the artwork file"));
    CloseBtn = closeButton(this);

    auto *artwork = new QHBoxLayout;
    artwork->addWidget(ArtworkPathEdit, 1);
    artwork->addWidget(ArtworkBtn);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title:"), TitleEdit);
    form->addRow(QStringLiteral("Artist:"), ArtistEdit);
    form->addRow(QStringLiteral("Album:"), AlbumEdit);
    form->addRow(QStringLiteral("Performer:"), PerformerEdit);
    form->addRow(QStringLiteral("Genre:"), GenreEdit);
    form->addRow(QStringLiteral("Date:"), DateEdit);
    form->addRow(QStringLiteral("Artwork:"), artwork);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(UseValuesBtn);
    layout->addLayout(form);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(UseValuesBtn, &QCheckBox::toggled, this, &TMergeTagForm::UseValuesBtnClick);
    connect(ArtworkBtn, &QPushButton::clicked, this, &TMergeTagForm::ArtworkBtnClick);
    showValues();
}

void TMergeTagForm::showValues()
{
    UseValuesBtn->setChecked(m_values.useValues);
    TitleEdit->setText(m_values.title);
    ArtistEdit->setText(m_values.artist);
    AlbumEdit->setText(m_values.album);
    PerformerEdit->setText(m_values.performer);
    GenreEdit->setText(m_values.genre);
    DateEdit->setText(m_values.date);
    ArtworkPathEdit->setText(m_values.artworkPath);
    UseValuesBtnClick();
}

void TMergeTagForm::UseValuesBtnClick()
{
    for (QWidget *w : std::initializer_list<QWidget *>{TitleEdit, ArtistEdit, AlbumEdit,
                                                       PerformerEdit, GenreEdit, DateEdit,
                                                       ArtworkPathEdit, ArtworkBtn})
        w->setEnabled(UseValuesBtn->isChecked());
}

void TMergeTagForm::ArtworkBtnClick()
{
    const QString current = ArtworkPathEdit->text();
    const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = chooseArtwork ? chooseArtwork(this, start) : QString();
    if (!chosen.isEmpty())
        ArtworkPathEdit->setText(chosen);
}

void TMergeTagForm::showWindow()
{
    showValues();
    raiseWindow(this);
}

void TMergeTagForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TMergeTagForm::closeEvent(QCloseEvent *event)
{
    completeDate(DateEdit);
    storeValues(m_settingsFile, [this](IniFile &ini) { WriteMergeTags(m_values, ini); });
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
