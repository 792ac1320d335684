#include "ui/UnitCodecSettingsPages.h"

#include "builders/CodecSettings.h"
#include "ui/UnitCodecSettingsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace L = CodecLists;
using C = CodecSettings;

namespace
{

// The largest bitrate the kbit/s edits take while typing.
constexpr int BitrateTypingMax = 99999;

QValidator *range(int min, int max)
{
    return new ClampingIntValidator(min, max);
}

QValidator *bitrate()
{
    return range(0, BitrateTypingMax);
}

// One page: labelled rows of controls, top to bottom.
class Page
{
public:
    explicit Page(const char *codecName) : m_widget(new QWidget), m_form(new QFormLayout(m_widget))
    {
        m_widget->setObjectName(QString::fromLatin1(codecName) + QStringLiteral("Page"));
    }
    QWidget *widget() const { return m_widget; }

    void row(const char *label, QWidget *control)
    {
        m_form->addRow(QString::fromUtf8(label), control);
    }
    void row(QWidget *control) { m_form->addRow(control); }
    void row(QWidget *label, QWidget *control) { m_form->addRow(label, control); }
    // A bar with the edit that follows it on its right.
    void row(const char *label, QWidget *bar, QWidget *edit)
    {
        auto *pair = new QWidget(m_widget);
        auto *layout = new QHBoxLayout(pair);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar, 1);
        edit->setMaximumWidth(80);
        layout->addWidget(edit);
        row(label, pair);
    }

private:
    QWidget *m_widget;
    QFormLayout *m_form;
};

QWidget *fdkPage(CodecControlBinder &b)
{
    Page p("FDK");
    QWidget *w = p.widget();
    p.row("Profile:", b.list(w, "FDKProfileList", L::FdkProfiles(), &C::fdkProfile));
    p.row("Method:", b.list(w, "FDKMethodList", L::FdkMethods(), &C::fdkMethod));
    p.row("Bitrate (kbit/s):", b.edit(w, "FDKBitrateEdit", &C::fdkBitrate, bitrate()));
    p.row("VBR quality:",
          b.bar(
              w, "FDKVBRBar", L::FdkVbrMin, L::FdkVbrMax, [](const C &s) { return s.fdkVbr; },
              [](C &s, int v) { s.setFdkVbrBar(v); }),
          b.display(w, "FDKVBREdit", [](const C &s) { return s.fdkVbrText(); }));
    p.row("", b.display(w, "FDKVBRBitEdit", [](const C &s) { return s.fdkVbrHint(); }));
    p.row("Gapless mode:", b.list(w, "FDKGaplessList", L::FdkGaplessModes(), &C::fdkGapless));
    return w;
}

QWidget *ffmpegAacPage(CodecControlBinder &b)
{
    Page p("FFMpegAAC");
    QWidget *w = p.widget();
    p.row("Bitrate (kbit/s):",
          b.editableList(w, "FAACBitrateEdit", L::FfmpegAacBitrates(), &C::ffmpegAacBitrate));
    return w;
}

QWidget *fhgPage(const CodecPageContext &c)
{
    CodecControlBinder &b = c.binder;
    Page p("FHG");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "FHGMethodList", L::FhgMethods(), &C::fhgMethod));
    p.row("Bitrate (kbit/s):", b.edit(w, "FHGBitrateEdit", &C::fhgBitrate, range(8, 576)));
    p.row("Quality:", b.edit(w, "FHGQualityEdit", &C::fhgQuality, range(1, 6)));
    p.row("Profile:", b.list(w, "FHGProfileList", L::FhgProfiles(), &C::fhgProfile));
    auto *note = new QLabel(QStringLiteral("<a href=\"readme\">Some files of this encoder are not "
                                           "supplied. Click here to read how to get them.</a>"),
                            w);
    note->setObjectName(QStringLiteral("FHGReadmeLabel"));
    note->setWordWrap(true);
    QObject::connect(note, &QLabel::linkActivated, note, [open = c.openFhgReadme] {
        if (open)
            open();
    });
    p.row(note);
    return w;
}

QWidget *neroPage(CodecControlBinder &b)
{
    Page p("Nero");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "NeroMethodList", L::NeroMethods(), &C::neroMethod));
    p.row("Quality:",
          b.bar(
              w, "NeroQualityBar", 0, L::NeroQualityMax, [](const C &s) { return s.neroQuality; },
              [](C &s, int v) { s.setNeroQualityBar(v); }),
          b.display(w, "NeroQualityEdit", [](const C &s) { return s.neroQualityText(); }));
    p.row("Bitrate (kbit/s):", b.edit(w, "NeroBitrateEdit", &C::neroBitrate, bitrate()));
    p.row("Profile:", b.list(w, "NeroProfileList", L::NeroProfiles(), &C::neroProfile));
    auto *hint = new QLabel(QString::fromLatin1(NeroCopyHint), w);
    hint->setObjectName(QStringLiteral("NeroCopyLabel"));
    p.row(hint);
    return w;
}

QWidget *qaacPage(const CodecPageContext &c)
{
    CodecControlBinder &b = c.binder;
    UserPrompt &prompt = c.prompt;
    Page p("QAAC");
    QWidget *w = p.widget();
    p.row("Method:",
          b.list(
              w, "QaacEncodeMethodList", L::QaacMethods(), [](const C &s) { return s.qaacMethod; },
              [&prompt](C &s, int v) { s.setQaacMethod(v, prompt); }));
    p.row("TVBR quality:",
          b.edit(w, "QaacvQualityEdit", &C::qaacQuality, range(0, L::QaacQualityMax)));
    p.row("Bitrate (kbit/s):", b.edit(w, "QaacBitrateEdit", &C::qaacBitrate, bitrate()));
    p.row("Encoding Quality:",
          b.list(w, "QaacQualityList", L::QaacQualities(), &C::qaacEncodingQuality));
    p.row(b.check(
        w, "QaacHEBtn", QStringLiteral("HE AAC mode"), [](const C &s) { return s.qaacHe; },
        [&prompt](C &s, bool on) { s.setQaacHe(on, prompt); }));
    p.row(b.check(w, "QaacNoDelayBtn", QStringLiteral("No delay"), &C::qaacNoDelay));
    return w;
}

QWidget *ac3Page(CodecControlBinder &b)
{
    Page p("AC3");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "AftenEncodeList", L::Ac3Methods(), &C::ac3Method));
    p.row("Quality:",
          b.bar(
              w, "AftenQualityBar", 0, L::Ac3QualityMax,
              [](const C &s) { return s.ac3QualityBar(); },
              [](C &s, int v) { s.setAc3QualityBar(v); }),
          b.edit(w, "AftenQualityEdit", &C::ac3Quality, range(0, L::Ac3QualityMax)));
    p.row("Bitrate (kbit/s):", b.edit(w, "AftenBitrateEdit", &C::ac3Bitrate, bitrate()));
    p.row(
        b.check(w, "AftenDialogBtn", QStringLiteral("Dialogue Normalization(dB):"), &C::ac3Dialog),
        b.edit(w, "AftenDialogEdit", &C::ac3DialogValue, range(L::Ac3DialogMin, L::Ac3DialogMax)));
    return w;
}

QWidget *lamePage(CodecControlBinder &b)
{
    Page p("LAME");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "LameEncodeList", L::LameMethods(), &C::lameMethod));
    p.row("Bitrate (kbit/s):", b.edit(w, "LameBitrateEdit", &C::lameBitrate, bitrate()));
    p.row("VBR quality:",
          b.bar(
              w, "LameVBRBar", 0, L::LameVbrBarMax, [](const C &s) { return s.lameVbrBar; },
              [](C &s, int v) { s.setLameVbrBar(v); }),
          b.edit(w, "LameVBREdit", &C::lameVbr, new QDoubleValidator(0, 9.999, 3, nullptr)));
    p.row("Algorithm quality:", b.edit(w, "LameQualityEdit", &C::lameQuality, range(0, 9)));
    p.row("Tags:", b.list(w, "LameTagList", L::LameTagModes(), &C::lameTagMode));
    p.row("Channel mode:",
          b.list(w, "LameChannelList", L::LameChannelModes(), &C::lameChannelMode));
    p.row(
        b.check(w, "LameUseLabelwrightBtn", QStringLiteral("Use Labelwright"), &C::lameUseTagTool));
    return w;
}

QWidget *mpcPage(CodecControlBinder &b)
{
    Page p("MPC");
    QWidget *w = p.widget();
    p.row("Quality:",
          b.bar(
              w, "MPCQualityBar", 0, L::MpcQualityBarMax, [](const C &s) { return s.mpcQuality; },
              [](C &s, int v) { s.setMpcQualityBar(v); }),
          b.display(w, "MPCQualityEdit", [](const C &s) { return s.mpcQualityText(); }));
    return w;
}

QWidget *oggPage(CodecControlBinder &b)
{
    Page p("Ogg");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "OggencodeList", L::OggMethods(), &C::oggMethod));
    p.row("Quality:",
          b.edit(w, "OggQualityEdit", &C::oggQuality, new QDoubleValidator(-2, 10, 2, nullptr)));
    p.row("Bitrate (kbit/s):", b.edit(w, "OggBitrateEdit", &C::oggBitrate, bitrate()));
    p.row(b.check(w, "OggManagedBitrateBtn", QStringLiteral("Managed bitrate"), &C::oggManaged));
    auto *minLimit = new ClampingIntValidator(0, BitrateTypingMax);
    auto *maxLimit = new ClampingIntValidator(0, BitrateTypingMax);
    p.row("Minimum bitrate:", b.edit(w, "OggMinBitrateEdit", &C::oggMinBitrate, minLimit));
    p.row("Maximum bitrate:", b.edit(w, "OggMaxBitrateEdit", &C::oggMaxBitrate, maxLimit));
    // The bitrate is the greatest minimum and the least maximum.
    const CodecSettings &model = b.model();
    b.onRefresh([&model, minLimit, maxLimit] {
        minLimit->setTop(qMax(0, model.oggMinLimitMaximum()));
        maxLimit->setBottom(qMax(0, model.oggMaxLimitMinimum()));
    });
    p.row(b.check(w, "OggUseLabelwrightBtn", QStringLiteral("Use Labelwright for tag writing"),
                  &C::oggUseTagTool));
    return w;
}

QWidget *opusPage(CodecControlBinder &b)
{
    Page p("Opus");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "OpusEncodeMethodList", L::OpusMethods(), &C::opusMethod));
    p.row("Bitrate (kbit/s):", b.edit(w, "OpusBitrateEdit", &C::opusBitrate, range(0, 512)));
    p.row("Complexity:", b.edit(w, "OpusCompEdit", &C::opusComplexity, range(0, 10)));
    p.row(b.check(w, "OpusUseLabelwrightBtn", QStringLiteral("Use Labelwright for tag writing"),
                  &C::opusUseTagTool));
    return w;
}

QWidget *wmaPage(CodecControlBinder &b)
{
    Page p("WMA");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "WMAMethodList", L::WmaMethods(), &C::wmaMethod));
    p.row("Quality:", b.list(w, "WMAQualityList", L::WmaQualities(), &C::wmaQuality));
    p.row("Bitrate (kbit/s):", b.edit(w, "WMABitrateEdit", &C::wmaBitrate, bitrate()));
    p.row("Codec:", b.list(w, "WMACodecList", L::WmaCodecs(), &C::wmaCodec));
    return w;
}

QWidget *dcaPage(CodecControlBinder &b)
{
    Page p("DCA");
    QWidget *w = p.widget();
    // The bar and the edit follow each other; the bar shows the edit's
    // number (held within its range).
    p.row("Bitrate (kbit/s):",
          b.bar(
              w, "DCABitrateBar", L::DcaBitrateMin, L::DcaBitrateMax,
              [](const C &s) { return s.dcaBitrate.trimmed().toInt(); },
              [](C &s, int v) { s.dcaBitrate = QString::number(v); }),
          b.edit(w, "DCABitrateEdit", &C::dcaBitrate, range(L::DcaBitrateMin, L::DcaBitrateMax)));
    return w;
}

QWidget *noOptionsPage(const char *codecName)
{
    Page p(codecName);
    auto *label = new QLabel(QString::fromLatin1(NoOptionsText), p.widget());
    label->setObjectName(QString::fromLatin1(codecName) + QStringLiteral("NoOptionsLabel"));
    p.row(label);
    return p.widget();
}

QWidget *flacPage(CodecControlBinder &b)
{
    Page p("FLAC");
    QWidget *w = p.widget();
    p.row("Compression level:", b.list(w, "FLACCompList", L::FlacLevels(), &C::flacLevel));
    p.row(b.check(w, "FLACEMSBtn", QStringLiteral("Exhaustive model search"), &C::flacEms));
    p.row(b.check(w, "FLACUseLabelwrightBtn", QStringLiteral("Use Labelwright for tagging"),
                  &C::flacUseTagTool));
    p.row(b.check(w, "FLACVerifyBtn", QStringLiteral("Verify"), &C::flacVerify));
    return w;
}

QWidget *flacclPage(CodecControlBinder &b)
{
    Page p("FLACCL");
    QWidget *w = p.widget();
    p.row("Compression level:", b.list(w, "FLACCLLevelList", L::FlacclLevels(), &C::flacclLevel));
    p.row(b.check(w, "FLACCLUseLabelwrightBtn", QStringLiteral("Use Labelwright for tagging"),
                  &C::flacclUseTagTool));
    return w;
}

QWidget *macPage(CodecControlBinder &b)
{
    Page p("MAC");
    QWidget *w = p.widget();
    p.row("Compression level:", b.list(w, "MACLevelList", L::MacLevels(), &C::macLevel));
    return w;
}

QWidget *takPage(CodecControlBinder &b)
{
    Page p("TAK");
    QWidget *w = p.widget();
    p.row("Preset:", b.list(w, "TAKPresetList", L::TakPresets(), &C::takPreset));
    p.row("Evaluation level:", b.list(w, "TAKLevelList", L::TakLevels(), &C::takLevel));
    p.row(b.check(w, "TAKMd5Btn", QStringLiteral("Add MD5 of the raw wave data"), &C::takMd5));
    p.row(b.check(w, "TAKVerifyBtn", QStringLiteral("Verify encoded frames (when encoding)"),
                  &C::takVerify));
    return w;
}

QWidget *wavPackPage(CodecControlBinder &b)
{
    Page p("WavPack");
    QWidget *w = p.widget();
    p.row("Method:", b.list(w, "WavPackMethodList", L::WavPackMethods(), &C::wavPackMethod));
    p.row("Bitrate (kbit/s):", b.edit(w, "WavPackBitrateEdit", &C::wavPackBitrate,
                                      range(L::WavPackBitrateMin, L::WavPackBitrateMax)));
    p.row(b.check(w, "WavPackCorrectionBtn", QStringLiteral("Create correction file"),
                  &C::wavPackCorrection));
    p.row(
        b.check(w, "WavPackExtraBtn", QStringLiteral("Extra encode processing"), &C::wavPackExtra));
    return w;
}

} // namespace

QVector<QWidget *> MakeCodecPages(const CodecPageContext &c)
{
    CodecControlBinder &b = c.binder;
    return {fdkPage(b),
            ffmpegAacPage(b),
            fhgPage(c),
            neroPage(b),
            qaacPage(c),
            ac3Page(b),
            lamePage(b),
            mpcPage(b),
            oggPage(b),
            opusPage(b),
            wmaPage(b),
            dcaPage(b),
            noOptionsPage("ALAC"),
            flacPage(b),
            flacclPage(b),
            macPage(b),
            takPage(b),
            noOptionsPage("TTA"),
            wavPackPage(b),
            noOptionsPage("AIFF"),
            noOptionsPage("WAV")};
}
