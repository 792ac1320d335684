#include "ui/TagFormsController.h"

#include "common/IniFile.h"
#include "ui/FileListBinding.h"
#include "ui/MainMenus.h"
#include "ui/UiFont.h"
#include "ui/UnitMain.h"
#include "ui/UnitTagEditorForm.h"
#include "ui/UnitTagForm.h"

#include <QAction>

TagFormsController::TagFormsController(TMainForm &form) : QObject(&form), m_form(form)
{
    const QString settingsFile = form.context().folders.settingsFile();
    const IniFile ini(settingsFile);
    m_customTags.values = ReadCustomTags(ini);
    m_mergeTags = ReadMergeTags(ini);

    MainMenus *m = form.menus();
    connect(m->EditCustomTags1, &QAction::triggered, this, &TagFormsController::EditCustomTagsClick);
    connect(m->EditSelectedTags1, &QAction::triggered, this,
            &TagFormsController::EditSelectedTagsClick);
    connect(m->EditTags1, &QAction::triggered, this, &TagFormsController::EditSelectedTagsClick);
    connect(m->E5, &QAction::triggered, this, &TagFormsController::E5Click);
}

TTagForm *TagFormsController::tagForm()
{
    if (!m_tagForm) {
        m_tagForm = new TTagForm(m_customTags, m_form.context().folders.settingsFile(), &m_form);
        ApplyUiFont(m_tagForm, UiFontFace());
    }
    return m_tagForm;
}

TTagEditorForm *TagFormsController::tagEditorForm()
{
    if (!m_tagEditorForm) {
        m_tagEditorForm = new TTagEditorForm(m_form.fileList()->model(), &m_form);
        ApplyUiFont(m_tagEditorForm, UiFontFace());
    }
    return m_tagEditorForm;
}

TMergeTagForm *TagFormsController::mergeTagForm()
{
    if (!m_mergeTagForm) {
        m_mergeTagForm =
            new TMergeTagForm(m_mergeTags, m_form.context().folders.settingsFile(), &m_form);
        ApplyUiFont(m_mergeTagForm, UiFontFace());
    }
    return m_mergeTagForm;
}

void TagFormsController::EditCustomTagsClick()
{
    tagForm()->showWindow();
}

void TagFormsController::EditSelectedTagsClick()
{
    const int row = m_form.fileList()->focusedRow();
    if (row < 0)
        return; // nothing selected: nothing opens
    tagEditorForm()->editEntry(row);
}

void TagFormsController::E5Click()
{
    mergeTagForm()->showWindow();
}
