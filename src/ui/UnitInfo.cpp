#include "ui/UnitInfo.h"

#include "app/ToolTable.h"
#include "app/UserPrompt.h"
#include "common/UnitTagTypes.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QScopedValueRollback>

TInfoForm::TInfoForm(UserPrompt &prompt, LogWriter *log, QWidget *parent)
    : QWidget(parent, SecondaryWindowFlags), m_prompt(prompt), m_log(log)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("File Info [ESC to close]"));
    resize(640, 560);
    m_chooseSaveFile = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, QString(), proposed,
                                            QStringLiteral("Text Files (*.txt)"));
    };

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("InfoPages"));

    m_tree = new QTreeWidget(m_pages);
    m_tree->setObjectName(QStringLiteral("InfoList"));
    m_tree->setHeaderHidden(true);
    m_pages->addTab(m_tree, InfoPageCaption(InfoPage::MediaInfo));

    m_probeMemo = new QPlainTextEdit(m_pages);
    m_probeMemo->setObjectName(QStringLiteral("FFProbeList"));
    m_probeMemo->setReadOnly(true);
    m_probeMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pages->addTab(m_probeMemo, InfoPageCaption(InfoPage::FFProbe));

    m_tagList = new QTreeWidget(m_pages);
    m_tagList->setObjectName(QStringLiteral("TagList"));
    m_tagList->setRootIsDecorated(false);
    m_tagList->setHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Value")});
    m_tagList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_pages->addTab(m_tagList, InfoPageCaption(InfoPage::Tags));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(makeButtons());
}

QWidget *TInfoForm::makeButtons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *exportButton = new QPushButton(QStringLiteral("Export to text file"), row);
    exportButton->setObjectName(QStringLiteral("ExportBtn"));
    auto *closeButton = new QPushButton(QStringLiteral("Close"), row);
    closeButton->setObjectName(QStringLiteral("CloseBtn"));
    connect(exportButton, &QPushButton::clicked, this, &TInfoForm::ExportBtnClick);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(exportButton);
    layout->addStretch();
    layout->addWidget(closeButton);
    return row;
}

void TInfoForm::showFor(const QString &sourceFile, const TTagInfo &tags)
{
    // The probe keeps the event loop running; a second request meanwhile
    // would fill the pages twice.
    if (m_busy)
        return;
    const QScopedValueRollback<bool> busy(m_busy, true);
    clearPages();
    ShowFileInfo(sourceFile);
    fillTags(tags);
    show();
    raise();
    activateWindow();
}

void TInfoForm::ShowFileInfo(const QString &sourceFile)
{
    const QString probeTool =
        m_probeToolPath.isEmpty() ? Tools().path(ToolRole::ProbeTool) : m_probeToolPath;
    const FileInformation info = GatherFileInformation(sourceFile, probeTool, m_log);
    m_probeMemo->setPlainText(info.probeLines.join(QLatin1Char('\n')));
    m_reportLines = info.reportLines;
    fillTree(m_reportLines);
}

void TInfoForm::fillTree(const QStringList &reportLines)
{
    for (const InfoReportNode &node : ParseInfoReport(reportLines)) {
        auto *top = new QTreeWidgetItem(m_tree, {node.title});
        for (const QString &child : node.children)
            new QTreeWidgetItem(top, {child});
    }
    m_tree->expandAll();
}

void TInfoForm::fillTags(const TTagInfo &tags)
{
    for (const InfoTagRow &row : InfoTagRows(tags))
        new QTreeWidgetItem(m_tagList, {row.tag, row.value});
}

QStringList TInfoForm::pageLines(InfoPage page) const
{
    switch (page) {
    case InfoPage::MediaInfo:
        return m_reportLines;
    case InfoPage::FFProbe: {
        const QString text = m_probeMemo->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    case InfoPage::Tags: {
        QVector<InfoTagRow> rows;
        for (int i = 0; i < m_tagList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = m_tagList->topLevelItem(i);
            rows.append({item->text(0), item->text(1)});
        }
        return InfoTagRowLines(rows);
    }
    }
    return {};
}

void TInfoForm::ExportBtnClick()
{
    if (m_tree->topLevelItemCount() == 0)
        return;
    const auto page = InfoPage(m_pages->currentIndex());
    const QString path = m_chooseSaveFile(InfoExportFileName(page));
    if (!path.isEmpty() && !WriteInfoText(path, pageLines(page)))
        m_prompt.message(QStringLiteral("Error"), CannotWriteExportMessage(path),
                         UserPrompt::Icon::Error);
}

void TInfoForm::clearPages()
{
    m_tree->clear();
    m_probeMemo->clear();
    m_tagList->clear();
    m_reportLines.clear();
}

void TInfoForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TInfoForm::closeEvent(QCloseEvent *event)
{
    clearPages();
    QWidget::closeEvent(event);
}
