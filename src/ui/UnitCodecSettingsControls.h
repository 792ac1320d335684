#pragma once

#include <QIntValidator>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QValidator;
class QWidget;
struct CodecSettings;

// A whole-number range for an edit: typing outside it is refused where it
// can be, and a number left outside it when the edit is finished is brought
// to the nearest end, as a spin edit does.
class ClampingIntValidator : public QIntValidator
{
public:
    ClampingIntValidator(int bottom, int top) : QIntValidator(bottom, top, nullptr) {}
    void fixup(QString &input) const override;
};

// Makes the controls of the codec settings window, each bound to one value of
// a CodecSettings model: a change made in a control goes into the model at
// once (through the model's own setter where it has a rule), then the window
// is told; refresh() shows the model in every control again. The controls keep
// no values of their own.
class CodecControlBinder
{
public:
    using IntGetter = std::function<int(const CodecSettings &)>;
    using IntSetter = std::function<void(CodecSettings &, int)>;
    using TextGetter = std::function<QString(const CodecSettings &)>;

    CodecControlBinder(CodecSettings &model, std::function<void()> changed);

    const CodecSettings &model() const { return m_model; }

    // A list whose item index is the value.
    QComboBox *list(QWidget *parent, const char *name, const QStringList &items,
                    int CodecSettings::*member);
    QComboBox *list(QWidget *parent, const char *name, const QStringList &items, IntGetter get,
                    IntSetter set);
    // An editable list whose text is the value.
    QComboBox *editableList(QWidget *parent, const char *name, const QStringList &items,
                            QString CodecSettings::*member);
    // An edit whose text is the value. The validator only guides typing: a
    // stored value is shown as it is.
    QLineEdit *edit(QWidget *parent, const char *name, QString CodecSettings::*member,
                    QValidator *validator = nullptr);
    // A read-only edit that shows a text derived from the model.
    QLineEdit *display(QWidget *parent, const char *name, TextGetter text);
    QCheckBox *check(QWidget *parent, const char *name, const QString &caption,
                     bool CodecSettings::*member);
    QCheckBox *check(QWidget *parent, const char *name, const QString &caption,
                     std::function<bool(const CodecSettings &)> get,
                     std::function<void(CodecSettings &, bool)> set);
    // A horizontal bar from min to max.
    QSlider *bar(QWidget *parent, const char *name, int min, int max, IntGetter get, IntSetter set);

    // Something else refresh() brings up to date (ranges that follow a value).
    void onRefresh(std::function<void()> show) { m_showers.append(std::move(show)); }

    // Shows the model's values in every control, without reporting changes.
    void refresh();

private:
    void changed();

    CodecSettings &m_model;
    std::function<void()> m_changed;
    QVector<std::function<void()>> m_showers;
    bool m_refreshing = false;
};
