#pragma once

#include <QVector>

#include <functional>

class CodecControlBinder;
class QWidget;
class UserPrompt;

// What the pages need besides the model: the prompt for the QAAC warning and
// the action behind the Fraunhofer page's note.
struct CodecPageContext {
    CodecControlBinder &binder;
    UserPrompt &prompt;
    std::function<void()> openFhgReadme;
};

// The 21 pages of the codec settings window, one per codec, in codec-list
// order (page index = codec list index). Every control is bound to the model
// through the binder and carries its name as objectName.
QVector<QWidget *> MakeCodecPages(const CodecPageContext &context);

// The text the four codecs without options show.
inline const char *const NoOptionsText = "No options";
// The Nero AAC page's hint. The encoder's program has no extension here.
inline const char *const NeroCopyHint = "Copy NeroAACEnc into this app folder.";
