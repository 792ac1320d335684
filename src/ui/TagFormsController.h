#pragma once

#include "builders/CustomTagWindow.h"
#include "intake/MergeTagValues.h"

#include <QObject>

class TMainForm;
class TMergeTagForm;
class TTagEditorForm;
class TTagForm;

// The three tag windows of the main window: "Edit custom tags", "Edit
// selected file's tags" (also the list menu's "Edit tags") and "Edit merged
// file tags". It holds the values the custom-tag and merge tag windows edit
// (their check boxes and texts read from settings.ini when the main window
// is created)
// and creates each window once, on first use, then reuses it.
class TagFormsController : public QObject
{
    Q_OBJECT
public:
    explicit TagFormsController(TMainForm &form);

    // What output naming and the tag stage read at Start.
    const NamingTagWindow &customTags() const { return m_customTags; }
    // What merge mode reads at Start.
    const MergeTagValues &mergeTags() const { return m_mergeTags; }

    TTagForm *tagForm();
    TTagEditorForm *tagEditorForm();
    TMergeTagForm *mergeTagForm();

public Q_SLOTS:
    void EditCustomTagsClick();
    void EditSelectedTagsClick();
    void E5Click();

private:
    TMainForm &m_form;
    NamingTagWindow m_customTags;
    MergeTagValues m_mergeTags;
    TTagForm *m_tagForm = nullptr;
    TTagEditorForm *m_tagEditorForm = nullptr;
    TMergeTagForm *m_mergeTagForm = nullptr;
};
