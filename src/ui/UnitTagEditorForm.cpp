#include "ui/UnitTagEditorForm.h"

#include "common/TextHelpers.h"
#include "intake/FileListModel.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// The rows: caption, the TTagInfo field, and whether only digits go in.
struct TagRow {
    const char *caption;
    QString TTagInfo::*field;
    bool digitsOnly;
};

const TagRow TagRows[] = {
    {"Title", &TTagInfo::Title, false},
    {"Artist", &TTagInfo::Artist, false},
    {"Album", &TTagInfo::Album, false},
    {"Genre", &TTagInfo::Genre, false},
    {"Date", &TTagInfo::Date, true},
    {"Comment", &TTagInfo::Comment, false},
    {"Performer", &TTagInfo::Performer, false},
    {"Composer", &TTagInfo::Composer, false},
    {"Track", &TTagInfo::TrackNumber, true},
    {"Total Track", &TTagInfo::TotalTracks, true},
    {"Disc", &TTagInfo::DiscNumber, true},
    {"Total Disc", &TTagInfo::TotalDiscs, true},
    {"Album Artist", &TTagInfo::AlbumArtist, false},
    {"TitleSort", &TTagInfo::TitleSort, false},
    {"AlbumSort", &TTagInfo::AlbumSort, false},
    {"AlbumArtistSort", &TTagInfo::AlbumArtistSort, false},
    {"ComposerSort", &TTagInfo::ComposerSort, false},
    {"AlbumComposer", &TTagInfo::AlbumComposer, false},
};
constexpr int RowCount = int(std::size(TagRows));
constexpr int FieldColumn = 0;
constexpr int ValueColumn = 1;
constexpr int FieldColumnWidth = 100;

} // namespace

QStringList TagEditorValues(const TTagInfo &tags)
{
    QStringList values;
    for (const TagRow &row : TagRows)
        values.append(tags.*row.field);
    return values;
}

void ApplyTagEditorValues(TTagInfo &tags, const QStringList &values)
{
    for (int i = 0; i < RowCount && i < values.size(); ++i)
        tags.*TagRows[i].field = values.at(i);
    tags.SafeTitle = RemoveInvalidFileNameChars(tags.Title);
    tags.SafeAlbum = RemoveInvalidFileNameChars(tags.Album);
    tags.SafeArtist = RemoveInvalidFileNameChars(tags.Artist);
}

QStringList TTagEditorForm::FieldCaptions()
{
    QStringList captions;
    for (const TagRow &row : TagRows)
        captions.append(QLatin1String(row.caption));
    return captions;
}

TTagEditorForm::TTagEditorForm(FileListModel &model, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags), m_model(model)
{
    setObjectName(QStringLiteral("TagEditorForm"));
    setWindowTitle(QStringLiteral("Tag Editor"));
    // The main window takes no input while the editor is open.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(300, 300);
    resize(420, 480);

    TagList = new QTreeWidget(this);
    TagList->setObjectName(QStringLiteral("TagList"));
    TagList->setHeaderLabels({QStringLiteral("Tag Field"), QStringLiteral("Tag Value")});
    TagList->setRootIsDecorated(false);
    TagList->setSelectionBehavior(QAbstractItemView::SelectRows);
    TagList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TagList->header()->setStretchLastSection(false);
    TagList->viewport()->installEventFilter(this);

    TagEditEdit = new QLineEdit(TagList->viewport());
    TagEditEdit->setObjectName(QStringLiteral("TagEditEdit"));
    TagEditEdit->setMaxLength(std::numeric_limits<int>::max()); // long values stay whole
    TagEditEdit->hide();
    TagEditEdit->installEventFilter(this);
    connect(TagEditEdit, &QLineEdit::returnPressed, this, [this] { finishEditing(true); });
    connect(TagList->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TTagEditorForm::placeEditBox);

    NoteLabel = new QLabel(
        QStringLiteral("Source file won't be edited, values here will be applied to output file."),
        this);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    ApplyBtn = new QPushButton(QStringLiteral("Apply"), this);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    SaveBtn = new QPushButton(QStringLiteral("Save"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    connect(CancelBtn, &QPushButton::clicked, this, &TTagEditorForm::CancelBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &TTagEditorForm::ApplyBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TTagEditorForm::SaveBtnClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NoteLabel, 1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(SaveBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TagList, 1);
    layout->addLayout(buttons);
    fitColumns();
}

void TTagEditorForm::editEntry(int index)
{
    if (index < 0 || index >= m_model.count())
        return;
    finishEditing(false);
    clearRows();
    m_index = index;
    const QStringList values = TagEditorValues(m_model.item(index).Entry.Tags);
    for (int i = 0; i < RowCount; ++i) {
        auto *item = new QTreeWidgetItem(
            TagList, {QLatin1String(TagRows[i].caption), values.at(i)});
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    show();
    raise();
    activateWindow();
    fitColumns();
}

void TTagEditorForm::clearRows()
{
    m_editItem = nullptr;
    TagEditEdit->hide();
    TagEditEdit->clear();
    TagList->clear();
}

void TTagEditorForm::TagListClick(const QPoint &position)
{
    // A box left open keeps what was typed in its row first.
    finishEditing(true);
    QTreeWidgetItem *item = TagList->itemAt(position);
    if (!item)
        return; // no row here: the box stays hidden
    TagList->setCurrentItem(item);
    startEditing(item);
}

void TTagEditorForm::startEditing(QTreeWidgetItem *item)
{
    const int row = TagList->indexOfTopLevelItem(item);
    if (row < 0 || row >= RowCount)
        return;
    m_editItem = item;
    if (TagRows[row].digitsOnly)
        TagEditEdit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*")), TagEditEdit));
    else
        TagEditEdit->setValidator(nullptr);
    TagEditEdit->setText(item->text(ValueColumn));
    placeEditBox();
    TagEditEdit->show();
    TagEditEdit->setFocus();
}

void TTagEditorForm::placeEditBox()
{
    if (!m_editItem)
        return;
    const QRect cell = TagList->visualItemRect(m_editItem);
    TagEditEdit->setGeometry(TagList->columnViewportPosition(ValueColumn), cell.top(),
                             TagList->columnWidth(ValueColumn), cell.height());
}

void TTagEditorForm::finishEditing(bool write)
{
    QTreeWidgetItem *item = m_editItem;
    m_editItem = nullptr; // before hiding: hiding moves the focus away
    if (!item)
        return;
    if (write)
        item->setText(ValueColumn, TagEditEdit->text());
    TagEditEdit->hide();
}

void TTagEditorForm::ApplyBtnClick()
{
    finishEditing(true);
    if (m_index < 0 || m_index >= m_model.count() || TagList->topLevelItemCount() != RowCount)
        return;
    QStringList values;
    for (int i = 0; i < RowCount; ++i)
        values.append(TagList->topLevelItem(i)->text(ValueColumn));
    ApplyTagEditorValues(m_model.values(m_index).Tags, values);
    m_model.notifyEntryChanged(m_index);
}

void TTagEditorForm::SaveBtnClick()
{
    ApplyBtnClick();
    close();
}

void TTagEditorForm::CancelBtnClick()
{
    close();
}

void TTagEditorForm::closeEvent(QCloseEvent *event)
{
    clearRows();
    m_index = -1;
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void TTagEditorForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TTagEditorForm::fitColumns()
{
    TagList->setColumnWidth(FieldColumn, FieldColumnWidth);
    TagList->setColumnWidth(ValueColumn,
                            qMax(TagList->viewport()->width() - FieldColumnWidth - 20, 40));
    placeEditBox();
}

void TTagEditorForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

bool TTagEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TagList->viewport() && event->type() == QEvent::MouseButtonPress) {
        TagListClick(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    if (watched == TagEditEdit) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            finishEditing(false);
            TagList->setFocus();
            return true; // Escape in the box does not close the window
        }
        if (event->type() == QEvent::FocusOut && m_editItem)
            finishEditing(true);
    }
    return QWidget::eventFilter(watched, event);
}
