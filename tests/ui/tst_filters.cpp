// The effects window: its stored values, its enabling rules and the main
// window's Filters button.
#include "builders/EffectsSettings.h"
#include "common/IniFile.h"
#include "fixtures/MainWindowFixture.h"
#include "ui/ConverterPage.h"
#include "ui/UnitFilters.h"
#include "ui/UnitMain.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace MainWindowFixture;

namespace
{
const QStringList AllControls = {"EnableBtn", "VolumeBtn", "VolumeEdit", "NormBtn",
                                 "ThreadBtn", "GuardBtn",  "SpeedEdit"};

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}
} // namespace

class TestFilters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void defaultsWithoutStoredKeys();
    void storedKeysAreShown_data();
    void storedKeysAreShown();
    void editingAndClosingStoresEveryKey_data();
    void editingAndClosingStoresEveryKey();
    void enableAndVolumeRules_data();
    void enableAndVolumeRules();
    void filtersButtonOpensModelessWindowAndFollowsState();
    void closingTheProgramSavesAnOpenWindow();

private:
    void createWindows();
    void writeSettings(const QByteArray &text);
    template <class T> T *control(const char *name)
    {
        T *widget = m_filters->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QToolButton *filtersButton() { return m_form->converter()->AudioEffectsBtn; }

    std::unique_ptr<World> m_world;
    std::unique_ptr<TMainForm> m_form;
    TFiltersForm *m_filters = nullptr;
};

void TestFilters::init()
{
    m_world = std::make_unique<World>();
}

void TestFilters::cleanup()
{
    m_form.reset();
    m_world.reset();
}

void TestFilters::writeSettings(const QByteArray &text)
{
    m_world->folders().createSettingsDir();
    QFile file(m_world->settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// As the program does: the main window, then the effects window over its model.
void TestFilters::createWindows()
{
    m_form = std::make_unique<TMainForm>(m_world->context());
    m_filters = new TFiltersForm(m_form->effects(), m_world->settingsFile(), m_form.get());
    m_form->setFiltersForm(m_filters);
}

void TestFilters::defaultsWithoutStoredKeys()
{
    createWindows();
    QVERIFY(!control<QCheckBox>("EnableBtn")->isChecked());
    QVERIFY(!control<QCheckBox>("VolumeBtn")->isChecked());
    QCOMPARE(control<QSpinBox>("VolumeEdit")->value(), 100);
    QVERIFY(!control<QCheckBox>("NormBtn")->isChecked());
    QVERIFY(!control<QCheckBox>("ThreadBtn")->isChecked());
    QVERIFY(control<QCheckBox>("GuardBtn")->isChecked());
    QCOMPARE(control<QDoubleSpinBox>("SpeedEdit")->value(), 100.0);
    QCOMPARE(control<QDoubleSpinBox>("SpeedEdit")->decimals(), 3);
    QCOMPARE(control<QDoubleSpinBox>("SpeedEdit")->singleStep(), 0.1);
    QCOMPARE(control<QDoubleSpinBox>("SpeedEdit")->toolTip(),
             QStringLiteral("200% will double the playback speed but halve the duration"));
    QCOMPARE(control<QSpinBox>("VolumeEdit")->maximum(), 2147483647);
    for (const EffectsControl &c : EffectsControls()) {
        if (!c.caption.isEmpty() && c.objectName != QLatin1String("SpeedEdit"))
            QCOMPARE(control<QCheckBox>(qPrintable(c.objectName))->text(), c.caption);
    }
    QCOMPARE(filtersButton()->toolTip(), QStringLiteral("Audio Effects/Filters are disabled"));
    QCOMPARE(iconImage(filtersButton()->icon()), iconImage(FiltersButtonIcon(1)));
    QVERIFY(iconImage(FiltersButtonIcon(0)) != iconImage(FiltersButtonIcon(1)));
}

void TestFilters::storedKeysAreShown_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("speed");
    QTest::newRow("all on, mixed key case")
        << QByteArray("[SOX]\nenable=1\nVOL=1\nVolEdit2=250\nnorm=1\nThread=1\nGuard=1\n"
                      "Speed=150.5\n")
        << QStringList{"EnableBtn", "VolumeBtn", "NormBtn", "ThreadBtn", "GuardBtn"} << 250
        << 150.5;
    QTest::newRow("only threaded, guard off") << QByteArray("[sox]\nThread=1\nguard=0\nspeed=75\n")
                                              << QStringList{"ThreadBtn"} << 100 << 75.0;
    QTest::newRow("comma speed, damaged volume")
        << QByteArray("[sox]\nEnable=1\nVolEdit2=loud\nspeed=\"99,25\"\n")
        << QStringList{"EnableBtn", "GuardBtn"} << 100 << 99.25;
}

void TestFilters::storedKeysAreShown()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, checked);
    QFETCH(int, volume);
    QFETCH(double, speed);
    writeSettings(ini);
    createWindows();
    for (const char *name : {"EnableBtn", "VolumeBtn", "NormBtn", "ThreadBtn", "GuardBtn"})
        QCOMPARE(control<QCheckBox>(name)->isChecked(), checked.contains(QLatin1String(name)));
    QCOMPARE(control<QSpinBox>("VolumeEdit")->value(), volume);
    QCOMPARE(control<QDoubleSpinBox>("SpeedEdit")->value(), speed);
    // The model the builders read holds what the window shows.
    const EffectsSettings &model = m_form->effects();
    QCOMPARE(model.enabled, checked.contains("EnableBtn"));
    QCOMPARE(model.multiThreaded, checked.contains("ThreadBtn"));
    QCOMPARE(model.volumeText, QString::number(volume));
    QCOMPARE(SpeedPercentFromText(model.speedText), speed);
    const bool enabled = checked.contains("EnableBtn");
    QCOMPARE(filtersButton()->toolTip(), FiltersButtonHint(enabled));
    QCOMPARE(iconImage(filtersButton()->icon()), iconImage(FiltersButtonIcon(enabled ? 0 : 1)));
}

void TestFilters::editingAndClosingStoresEveryKey_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Close button") << false;
    QTest::newRow("Esc") << true;
}

void TestFilters::editingAndClosingStoresEveryKey()
{
    QFETCH(bool, byEscape);
    // Keys of other windows in the same file stay.
    writeSettings("[general]\nencoder=6\n");
    createWindows();
    m_form->converter()->AudioEffectsBtn->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_filters));
    control<QCheckBox>("EnableBtn")->click();
    control<QCheckBox>("VolumeBtn")->click();
    QSpinBox *volume = control<QSpinBox>("VolumeEdit");
    volume->selectAll();
    QTest::keyClicks(volume, QStringLiteral("175"));
    control<QCheckBox>("NormBtn")->click();
    control<QCheckBox>("ThreadBtn")->click();
    control<QCheckBox>("GuardBtn")->click();
    control<QDoubleSpinBox>("SpeedEdit")->setValue(150.5);
    // Nothing is written before the window closes.
    QVERIFY(!IniFile(m_world->settingsFile()).hasSection(QStringLiteral("sox")));
    if (byEscape)
        QTest::keyClick(m_filters, Qt::Key_Escape);
    else
        control<QPushButton>("CloseBtn")->click();
    QVERIFY(!m_filters->isVisible());

    const IniFile ini(m_world->settingsFile());
    const QString sox = QStringLiteral("sox");
    QCOMPARE(ini.readString(sox, "Enable"), QStringLiteral("1"));
    QCOMPARE(ini.readString(sox, "Vol"), QStringLiteral("1"));
    QCOMPARE(ini.readString(sox, "VolEdit2"), QStringLiteral("175"));
    QCOMPARE(ini.readString(sox, "Norm"), QStringLiteral("1"));
    QCOMPARE(ini.readString(sox, "Thread"), QStringLiteral("1"));
    QCOMPARE(ini.readString(sox, "guard"), QStringLiteral("0"));
    QCOMPARE(ini.readString(sox, "speed"), QStringLiteral("150.5"));
    QCOMPARE(ini.readString("general", "encoder"), QStringLiteral("6"));
    QCOMPARE(filtersButton()->toolTip(), QStringLiteral("Audio Effects/Filters are enabled"));
    QCOMPARE(iconImage(filtersButton()->icon()), iconImage(FiltersButtonIcon(0)));

    // A window created anew over the same file shows the stored values.
    m_form.reset();
    createWindows();
    for (const char *name : {"EnableBtn", "VolumeBtn", "NormBtn", "ThreadBtn"})
        QVERIFY2(control<QCheckBox>(name)->isChecked(), name);
    QVERIFY(!control<QCheckBox>("GuardBtn")->isChecked());
    QCOMPARE(control<QSpinBox>("VolumeEdit")->value(), 175);
    QCOMPARE(control<QDoubleSpinBox>("SpeedEdit")->value(), 150.5);
    QCOMPARE(m_form->effects().speedText, QStringLiteral("150.5"));
}

void TestFilters::enableAndVolumeRules_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("volume");
    QTest::addColumn<QStringList>("enabledControls");
    QTest::newRow("off") << false << true << QStringList{"EnableBtn"};
    QTest::newRow("on, volume off")
        << true << false
        << QStringList{"EnableBtn", "VolumeBtn", "NormBtn", "ThreadBtn", "GuardBtn", "SpeedEdit"};
    QTest::newRow("on, volume on") << true << true << AllControls;
}

void TestFilters::enableAndVolumeRules()
{
    QFETCH(bool, enable);
    QFETCH(bool, volume);
    QFETCH(QStringList, enabledControls);
    createWindows();
    m_filters->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_filters));
    // Toggled by clicks, in the order a user would: volume first, then Enable.
    if (volume) {
        control<QCheckBox>("EnableBtn")->click();
        control<QCheckBox>("VolumeBtn")->click();
        control<QCheckBox>("EnableBtn")->click();
    }
    if (enable)
        control<QCheckBox>("EnableBtn")->click();
    for (const QString &name : AllControls) {
        QCOMPARE(m_filters->findChild<QWidget *>(name)->isEnabled(),
                 enabledControls.contains(name));
    }
    QCOMPARE(m_filters->findChild<QWidget *>("SpeedLabel")->isEnabled(), enable);
    // The button follows the window while it is open.
    QCOMPARE(filtersButton()->toolTip(), FiltersButtonHint(enable));
}

void TestFilters::filtersButtonOpensModelessWindowAndFollowsState()
{
    createWindows();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(!m_filters->isVisible());
    QTest::mouseClick(filtersButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(m_filters));
    QCOMPARE(m_filters->windowModality(), Qt::NonModal);
    QVERIFY(m_form->isEnabled());
    // The main window still takes input while the effects window is open.
    QVERIFY(m_form->converter()->AddBtn->isEnabled());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFilters::closingTheProgramSavesAnOpenWindow()
{
    createWindows();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_filters->showWindow();
    control<QCheckBox>("EnableBtn")->click();
    m_form->close();
    QCOMPARE(IniFile(m_world->settingsFile()).readString("sox", "Enable"), QStringLiteral("1"));
}

QTEST_MAIN(TestFilters)
#include "tst_filters.moc"
