#include "fixtures/MainRunFixture.h"
#include "ui/UnitAbout.h"

#include <QApplication>
#include <QDate>
#include <QLabel>

using namespace MainRunFixture;

// "About" of the Help menu: the box with the branding's title, version and
// rights holder, modal over the main window, closed by "Close" or Escape
// and reused.
class TestAboutForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A holder that is a whole notice already is not given a second one.
    void rightsNotice_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("notice");
        QTest::newRow("holder") << QStringLiteral("Mill Works")
                                << QStringLiteral("Copyright (c) 2027 Mill Works. All rights reserved.");
        QTest::newRow("shipped notice")
            << QStringLiteral("Copyright (c) 2026 The SonicMill developers")
            << QStringLiteral("Copyright (c) 2026 The SonicMill developers. All rights reserved.");
        QTest::newRow("sign and full stop")
            << QString(QChar(0x00A9)) + QStringLiteral(" 2026 Mill Works.")
            << QString(QChar(0x00A9)) + QStringLiteral(" 2026 Mill Works. All rights reserved.");
    }
    void rightsNotice()
    {
        QFETCH(QString, holder);
        QFETCH(QString, notice);
        QCOMPARE(TAboutForm::RightsNotice(2027, holder), notice);
    }

    void showsTheProductAndCloses()
    {
        RunWorld world;
        MainFormContext context = world.context();
        context.branding.version = QStringLiteral("2.5");
        context.branding.copyright = QStringLiteral("Mill Works");
        world.form = std::make_unique<TMainForm>(context);
        world.form->show();
        world.form->menus()->About1->trigger();

        auto *about = world.form->findChild<TAboutForm *>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), about);
        QCOMPARE(about->TitleLabel->text(), Title);
        QVERIFY(about->TitleLabel->font().bold());
        QCOMPARE(about->VersionLabel->text(), QStringLiteral("Version 2.5"));
        QCOMPARE(about->RightsLabel->text(),
                 QStringLiteral("Copyright (c) %1 Mill Works. All rights reserved.")
                     .arg(QDate::currentDate().year()));
        QVERIFY(!about->LegalLabel->text().isEmpty());

        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(!about->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        world.form->menus()->About1->trigger();
        QCOMPARE(world.form->findChildren<TAboutForm *>().size(), 1);
        QVERIFY(about->isVisible());
        QTest::mouseClick(about->CloseBtn, Qt::LeftButton);
        QVERIFY(!about->isVisible());
    }
};

QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
