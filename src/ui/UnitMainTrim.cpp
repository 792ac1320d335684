#include "ui/UnitMainTrim.h"

#include "app/GeneralSettings.h"
#include "extras/TrimmerModel.h"
#include "intake/FileListModel.h"
#include "ui/ConverterPage.h"
#include "ui/FileListBinding.h"
#include "ui/MainMenus.h"
#include "ui/UnitMain.h"
#include "ui/UnitTrimmer.h"
#include "ui/SecondaryWindowPlacement.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>

TrimmerController::TrimmerController(TMainForm &form)
    : QObject(&form), m_form(form),
      // Its own window: a child window would be disabled with the main
      // window. It is centred over the main window and transient for it.
      m_trimmer(std::make_unique<TTrimmerForm>(form.context().prompt))
{
    SecondaryWindowPlacement::own(m_trimmer.get());
    connect(form.converter()->TrimBtn, &QToolButton::clicked, this,
            &TrimmerController::TrimBtnClick);
    connect(form.menus()->Trim1, &QAction::triggered, this, &TrimmerController::T1Click);
    connect(m_trimmer.get(), &TTrimmerForm::saveRequested, this,
            [this](int row, int startMs, int endMs, const QString &, const QString &) {
                save(row, startMs, endMs);
            });
    connect(m_trimmer.get(), &TTrimmerForm::closed, this, [this] { m_form.setEnabled(true); });
    // The setting may change whenever the main window comes back (the
    // settings window disables it while it is open).
    form.installEventFilter(this);
    updateTrimEnabled();
}

TrimmerController::~TrimmerController() = default;

bool TrimmerController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_form &&
        (event->type() == QEvent::Show || event->type() == QEvent::EnabledChange))
        updateTrimEnabled();
    return QObject::eventFilter(watched, event);
}

void TrimmerController::updateTrimEnabled()
{
    const GeneralSettings *general = m_form.context().general;
    const bool on = !(general && general->dontUseTrimming);
    m_form.converter()->TrimBtn->setEnabled(on);
    m_form.menus()->Trim1->setEnabled(on);
}

void TrimmerController::TrimBtnClick()
{
    updateTrimEnabled();
    if (!m_form.converter()->TrimBtn->isEnabled())
        return;
    const int row = m_form.fileList()->focusedRow();
    FileListModel &model = m_form.fileList()->model();
    if (row < 0 || row >= model.count() || !CanTrim(model.item(row).Entry))
        return;
    m_form.setEnabled(false);
    m_trimmer->showFor(row, model.item(row).Entry);
}

void TrimmerController::T1Click()
{
    if (m_form.converter()->TrimBtn->isEnabled())
        TrimBtnClick();
}

void TrimmerController::save(int row, int startMs, int endMs)
{
    FileListModel &model = m_form.fileList()->model();
    if (row < 0 || row >= model.count())
        return;
    FileListEntry &entry = model.values(row);
    entry.StartMs = startMs;
    entry.EndMs = endMs;
    model.notifyEntryChanged(row);
}
