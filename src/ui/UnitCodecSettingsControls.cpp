#include "ui/UnitCodecSettingsControls.h"

#include "builders/CodecSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <utility>

namespace
{

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void showText(QLineEdit *edit, const QString &text)
{
    // Writing the same text again would move the cursor while typing.
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

void ClampingIntValidator::fixup(QString &input) const
{
    bool isNumber = false;
    const int value = locale().toInt(input.trimmed(), &isNumber);
    if (isNumber)
        input = locale().toString(qBound(bottom(), value, top()));
}

CodecControlBinder::CodecControlBinder(CodecSettings &model, std::function<void()> changed)
    : m_model(model), m_changed(std::move(changed))
{
}

void CodecControlBinder::changed()
{
    if (!m_refreshing && m_changed)
        m_changed();
}

QComboBox *CodecControlBinder::list(QWidget *parent, const char *name, const QStringList &items,
                                    int CodecSettings::*member)
{
    return list(
        parent, name, items, [member](const CodecSettings &s) { return s.*member; },
        [member](CodecSettings &s, int index) { s.*member = index; });
}

QComboBox *CodecControlBinder::list(QWidget *parent, const char *name, const QStringList &items,
                                    IntGetter get, IntSetter set)
{
    auto *box = named(new QComboBox(parent), name);
    box->addItems(items);
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, set](int index) {
        if (m_refreshing || index < 0)
            return;
        set(m_model, index);
        changed();
    });
    m_showers.append([this, box, get] {
        const QSignalBlocker block(box);
        box->setCurrentIndex(get(m_model));
    });
    return box;
}

QComboBox *CodecControlBinder::editableList(QWidget *parent, const char *name,
                                            const QStringList &items,
                                            QString CodecSettings::*member)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    QObject::connect(box, &QComboBox::currentTextChanged, box, [this, member](const QString &text) {
        if (m_refreshing)
            return;
        m_model.*member = text;
        changed();
    });
    m_showers.append([this, box, member] {
        const QSignalBlocker block(box);
        if (box->currentText() != m_model.*member)
            box->setCurrentText(m_model.*member);
    });
    return box;
}

QLineEdit *CodecControlBinder::edit(QWidget *parent, const char *name,
                                    QString CodecSettings::*member, QValidator *validator)
{
    auto *line = named(new QLineEdit(parent), name);
    if (validator) {
        validator->setParent(line);
        line->setValidator(validator);
    }
    QObject::connect(line, &QLineEdit::textChanged, line, [this, member](const QString &text) {
        if (m_refreshing)
            return;
        m_model.*member = text;
        changed();
    });
    m_showers.append([this, line, member] {
        const QSignalBlocker block(line);
        showText(line, m_model.*member);
    });
    return line;
}

QLineEdit *CodecControlBinder::display(QWidget *parent, const char *name, TextGetter text)
{
    auto *line = named(new QLineEdit(parent), name);
    line->setReadOnly(true);
    m_showers.append([this, line, text] { showText(line, text(m_model)); });
    return line;
}

QCheckBox *CodecControlBinder::check(QWidget *parent, const char *name, const QString &caption,
                                     bool CodecSettings::*member)
{
    return check(
        parent, name, caption, [member](const CodecSettings &s) { return s.*member; },
        [member](CodecSettings &s, bool on) { s.*member = on; });
}

QCheckBox *CodecControlBinder::check(QWidget *parent, const char *name, const QString &caption,
                                     std::function<bool(const CodecSettings &)> get,
                                     std::function<void(CodecSettings &, bool)> set)
{
    auto *box = named(new QCheckBox(caption, parent), name);
    QObject::connect(box, &QCheckBox::toggled, box, [this, set](bool on) {
        if (m_refreshing)
            return;
        set(m_model, on);
        changed();
    });
    m_showers.append([this, box, get] {
        const QSignalBlocker block(box);
        box->setChecked(get(m_model));
    });
    return box;
}

QSlider *CodecControlBinder::bar(QWidget *parent, const char *name, int min, int max, IntGetter get,
                                 IntSetter set)
{
    auto *slider = named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(min, max);
    QObject::connect(slider, &QSlider::valueChanged, slider, [this, set](int position) {
        if (m_refreshing)
            return;
        set(m_model, position);
        changed();
    });
    m_showers.append([this, slider, get] {
        const QSignalBlocker block(slider);
        slider->setValue(get(m_model));
    });
    return slider;
}

void CodecControlBinder::refresh()
{
    m_refreshing = true;
    for (const std::function<void()> &show : std::as_const(m_showers))
        show();
    m_refreshing = false;
}
