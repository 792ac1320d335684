#include "ui/AddingFilesForm.h"

#include "ui/WidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AddingFilesForm::AddingFilesForm(QWidget *mainWindow, QWidget *list, std::function<void()> onAbort)
    // No parent: a disabled main window would disable its child windows too.
    : QDialog(nullptr), m_mainWindow(mainWindow), m_list(list), m_onAbort(std::move(onAbort))
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Adding Files"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    CurrentFileLabel = Widgets::label(this, "CurrentFileLabel", QString());
    CurrentFileLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(CurrentFileLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    AbortBtn = Widgets::pushButton(this, "AbortBtn", QStringLiteral("Abort"));
    buttons->addWidget(AbortBtn);
    layout->addLayout(buttons);
    connect(AbortBtn, &QPushButton::clicked, this, [this] {
        if (m_onAbort)
            m_onAbort();
    });
}

void AddingFilesForm::begin()
{
    CurrentFileLabel->clear();
    m_mainWindow->setEnabled(false);
    m_list->setUpdatesEnabled(false);
    const QRect frame = m_mainWindow->geometry();
    resize(std::max(frame.width() - 30, 200), sizeHint().height());
    move(frame.x() + 15, frame.y() + (frame.height() - height()) / 2);
    show();
    raise();
}

void AddingFilesForm::showCurrentFile(const QString &fileName)
{
    // A name with a line break still shows on one line.
    QString shown = fileName;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    CurrentFileLabel->setText(shown);
}

void AddingFilesForm::end()
{
    m_list->setUpdatesEnabled(true);
    m_mainWindow->setEnabled(true);
    hide();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}
