#include "ui/UnitAbout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QLabel *aboutLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
} // namespace

// A branding whose copyright is a whole notice already ("Copyright (c) 2026
// The SonicMill developers") is shown as it is, not behind a second one.
QString TAboutForm::RightsNotice(int year, const QString &holder)
{
    const QString text = holder.trimmed();
    if (text.startsWith(QLatin1String("Copyright"), Qt::CaseInsensitive) ||
        text.startsWith(QChar(0x00A9)))
        return text + (text.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) +
               QStringLiteral(" All rights reserved.");
    return QStringLiteral("Copyright (c) %1 %2. All rights reserved.").arg(year).arg(holder);
}

QString TAboutForm::LegalNotice()
{
    return QStringLiteral(
        "This program is provided \"as is\", without warranty of any kind, express or implied. "
        "The encoders and tools it runs belong to their authors and are used under their own "
        "licences.");
}

TAboutForm::TAboutForm(const Branding &branding, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // The main window takes no input while the box is open.
    setWindowModality(Qt::WindowModal);

    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MediaVolume);
    IconImage->setPixmap(icon.pixmap(64, 64));

    TitleLabel = aboutLabel(this, "TitleLabel", branding.name);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    TitleLabel->setFont(bold);
    VersionLabel = aboutLabel(this, "VersionLabel", QStringLiteral("Version %1").arg(branding.version));
    RightsLabel = aboutLabel(this, "RightsLabel",
                             RightsNotice(QDate::currentDate().year(), branding.copyright));
    LegalLabel = aboutLabel(this, "LegalLabel", LegalNotice());
    LegalLabel->setMinimumWidth(320);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, &TAboutForm::CloseBtnClick);

    auto *texts = new QVBoxLayout;
    texts->addWidget(TitleLabel);
    texts->addWidget(VersionLabel);
    texts->addWidget(RightsLabel);
    texts->addSpacing(8);
    texts->addWidget(LegalLabel);
    auto *top = new QHBoxLayout;
    top->addWidget(IconImage, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutForm::showWindow()
{
    show();
    raise();
    activateWindow();
}

void TAboutForm::CloseBtnClick()
{
    close();
}

void TAboutForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TAboutForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
