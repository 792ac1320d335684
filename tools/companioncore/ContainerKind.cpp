#include "ContainerKind.h"

#include <QFile>

namespace
{

const int kProbeSize = 64;

// Size of an ID3v2 tag at the start of head (header, body and footer), or 0.
qint64 id3v2Size(const QByteArray &head)
{
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (quint8(head.at(i)) & 0x7F);
    const bool footer = quint8(head.at(5)) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

ContainerKind oggKind(const QByteArray &head)
{
    // The first page's header is 27 bytes plus one lacing value per segment.
    if (head.size() < 28)
        return ContainerKind::Unknown;
    const QByteArray packet = head.mid(27 + quint8(head.at(26)));
    if (packet.startsWith("\x01vorbis"))
        return ContainerKind::OggVorbis;
    if (packet.startsWith("OpusHead"))
        return ContainerKind::OggOpus;
    if (packet.startsWith("\x7F"
                          "FLAC"))
        return ContainerKind::OggFlac;
    if (packet.startsWith("Speex   "))
        return ContainerKind::OggSpeex;
    return ContainerKind::Unknown;
}

ContainerKind kindOf(const QByteArray &head, bool afterId3)
{
    static const char asfGuid[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11";
    if (head.startsWith("fLaC"))
        return ContainerKind::Flac;
    if (head.startsWith("MAC "))
        return ContainerKind::Ape;
    if (head.startsWith("wvpk"))
        return ContainerKind::WavPack;
    if (head.startsWith("MPCK") || head.startsWith("MP+"))
        return ContainerKind::Mpc;
    if (head.startsWith("TTA1"))
        return ContainerKind::Tta;
    if (head.startsWith("tBaK"))
        return ContainerKind::Tak;
    if (head.startsWith("OggS"))
        return oggKind(head);
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return ContainerKind::Wav;
    if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return ContainerKind::Aiff;
    if (head.mid(4, 4) == "ftyp")
        return ContainerKind::Mp4;
    if (head.startsWith(QByteArray(asfGuid, 8)))
        return ContainerKind::Asf;
    if (head.size() >= 2 && quint8(head.at(0)) == 0xFF && (quint8(head.at(1)) & 0xE0) == 0xE0)
        return ContainerKind::Mpeg;
    // An ID3v2 tag followed by something unknown (padding, a stray byte):
    // MPEG audio is by far the likeliest.
    return afterId3 ? ContainerKind::Mpeg : ContainerKind::Unknown;
}

} // namespace

ContainerKind DetectContainer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ContainerKind::Unknown;
    QByteArray head = file.read(kProbeSize);
    const qint64 skip = id3v2Size(head);
    if (skip == 0)
        return kindOf(head, false);
    if (!file.seek(skip))
        return ContainerKind::Unknown;
    head = file.read(kProbeSize);
    return kindOf(head, true);
}
