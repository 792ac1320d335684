#include "ui/LogForm.h"

#include "app/LogBundle.h"
#include "app/LogFiles.h"
#include "common/Debug.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The objectName of each page's text box.
QString TextBoxName(LogPage page)
{
    switch (page) {
    case LogPage::Main: return QStringLiteral("OutputList");
    case LogPage::Encoders: return QStringLiteral("EncoderOutput");
    case LogPage::Deleted: return QStringLiteral("DeletedLog");
    case LogPage::CommandLines: return QStringLiteral("CommandLinesList");
    case LogPage::Compression: return QStringLiteral("CompressionLog");
    case LogPage::Merge: return QStringLiteral("MergeLog");
    }
    return {};
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TLogForm::TLogForm(const QString &settingsFolder, UserPrompt &prompt, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags),
      m_settingsFolder(settingsFolder),
      m_desktopFolder(DefaultDesktopFolder()),
      m_prompt(prompt)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Logs/Outputs"));
    resize(760, 520);
    m_chooseSaveFile = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, QString(), proposed,
                                            QStringLiteral("Text files (*.txt)"));
    };

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("LogPages"));
    for (int index = 0; index < LogPageCount; ++index) {
        const auto page = LogPage(index);
        m_pages->addTab(makePage(page), LogPageCaption(page));
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(makeButtons());
}

QWidget *TLogForm::makePage(LogPage page)
{
    auto *widget = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(widget);
    if (page == LogPage::Encoders) {
        m_encodersList = new QComboBox(widget);
        m_encodersList->setObjectName(QStringLiteral("EncodersList"));
        for (int slot = 1; slot <= LogSlotCount; ++slot)
            m_encodersList->addItem(EncoderOutputCaption(slot));
        connect(m_encodersList, &QComboBox::currentIndexChanged, this, &TLogForm::EncodersListChange);
        layout->addWidget(m_encodersList);
    }
    auto *text = new QPlainTextEdit(widget);
    text->setObjectName(TextBoxName(page));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(text);
    m_textBoxes[std::size_t(page)] = text;
    return widget;
}

QWidget *TLogForm::makeButtons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *save = MakeButton(row, QStringLiteral("SaveBtn"), QStringLiteral("Save"));
    auto *clear = MakeButton(row, QStringLiteral("ClearBtn"), QStringLiteral("Clear"));
    auto *clearAll = MakeButton(row, QStringLiteral("ClearAllBtn"), QStringLiteral("Clear All"));
    auto *reload = MakeButton(row, QStringLiteral("ReloadAllBtn"), QStringLiteral("Reload All"));
    auto *zip = MakeButton(row, QStringLiteral("CreateZipBtn"), QStringLiteral("Create log.zip"));
    zip->setToolTip(QStringLiteral(
        "Create log.zip in desktop to be sent to author in order to detect bugs etc"));
    auto *close = MakeButton(row, QStringLiteral("CloseBtn"), QStringLiteral("Close"));
    connect(save, &QPushButton::clicked, this, &TLogForm::SaveBtnClick);
    connect(clear, &QPushButton::clicked, this, &TLogForm::ClearBtnClick);
    connect(clearAll, &QPushButton::clicked, this, &TLogForm::ClearAllBtnClick);
    connect(reload, &QPushButton::clicked, this, &TLogForm::ReloadAll);
    connect(zip, &QPushButton::clicked, this, &TLogForm::CreateZipBtnClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton *button : {save, clear, clearAll, reload, zip})
        layout->addWidget(button);
    layout->addStretch();
    layout->addWidget(close);
    return row;
}

QPlainTextEdit *TLogForm::textBox(LogPage page) const
{
    return m_textBoxes[std::size_t(page)];
}

LogPage TLogForm::currentPage() const
{
    return LogPage(m_pages->currentIndex());
}

int TLogForm::chosenSlot() const
{
    return m_encodersList->currentIndex() + 1;
}

QString TLogForm::pageFile(LogPage page) const
{
    return QDir(m_settingsFolder).filePath(LogPageFileName(page, chosenSlot()));
}

QStringList TLogForm::pageLines(LogPage page) const
{
    const QString text = textBox(page)->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TLogForm::setPageLines(LogPage page, const QStringList &lines)
{
    textBox(page)->setPlainText(lines.join(QLatin1Char('\n')));
}

void TLogForm::loadPage(LogPage page)
{
    const QString path = pageFile(page);
    // The "Main" page keeps the window-only lines while there is no main log;
    // every other page shows exactly its file, so that the "Encoders" page
    // never shows one slot's output under another slot's name.
    if (page == LogPage::Main && !QFile::exists(path))
        return;
    setPageLines(page, ReadLogLines(path));
}

void TLogForm::clearPages()
{
    for (QPlainTextEdit *text : m_textBoxes)
        text->clear();
}

void TLogForm::AddOutputLine(const QString &line)
{
    textBox(LogPage::Main)->appendPlainText(line);
}

void TLogForm::ReloadAll()
{
    for (int index = 0; index < LogPageCount; ++index)
        loadPage(LogPage(index));
}

void TLogForm::ReloadIfShown()
{
    if (isVisible())
        ReloadAll();
}

void TLogForm::CreateLogBundleFromFiles()
{
    ReloadAll();
    CreateZipBtnClick();
}

void TLogForm::SaveBtnClick()
{
    if (pageLines(LogPage::Main).isEmpty())
        return;
    const LogPage page = currentPage();
    const QString path = m_chooseSaveFile(LogPageSaveName(page, chosenSlot()));
    if (!path.isEmpty())
        WriteLogText(path, pageLines(page));
}

void TLogForm::ClearBtnClick()
{
    const LogPage page = currentPage();
    textBox(page)->clear();
    QFile::remove(pageFile(page));
}

void TLogForm::ClearAllBtnClick()
{
    clearPages();
    DeleteLogs(m_settingsFolder);
}

void TLogForm::CreateZipBtnClick()
{
    LogBundlePages pages;
    pages.main = pageLines(LogPage::Main);
    pages.deleted = pageLines(LogPage::Deleted);
    pages.commands = pageLines(LogPage::CommandLines);
    pages.compression = pageLines(LogPage::Compression);
    pages.merge = pageLines(LogPage::Merge);
    pages.settingsFiles = m_settingsFiles;
    if (m_versions)
        pages.versions = m_versions();
    CreateLogBundle(pages, m_settingsFolder, m_desktopFolder, ApplicationTitle(), m_prompt);
}

void TLogForm::EncodersListChange()
{
    loadPage(LogPage::Encoders);
}

void TLogForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ReloadAll();
}

void TLogForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TLogForm::closeEvent(QCloseEvent *event)
{
    clearPages();
    QWidget::closeEvent(event);
}
