#include "ContainerKind.h"

#include "common/PosixFiles.h"

#include <cstdint>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace
{

using Bytes = std::string_view;

const std::size_t kProbeSize = 64;

unsigned at(Bytes head, std::size_t i)
{
    return static_cast<unsigned char>(head[i]);
}

bool startsWith(Bytes head, Bytes magic)
{
    return head.substr(0, magic.size()) == magic;
}

// Size of an ID3v2 tag at the start of head (header, body and footer), or 0.
std::int64_t id3v2Size(Bytes head)
{
    if (head.size() < 10 || !startsWith(head, "ID3"))
        return 0;
    std::int64_t size = 0;
    for (std::size_t i = 6; i < 10; ++i)
        size = (size << 7) | (at(head, i) & 0x7F);
    const bool footer = at(head, 5) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

ContainerKind oggKind(Bytes head)
{
    // The first page's header is 27 bytes plus one lacing value per segment.
    if (head.size() < 28)
        return ContainerKind::Unknown;
    const std::size_t packetStart = 27 + at(head, 26);
    const Bytes packet = packetStart < head.size() ? head.substr(packetStart) : Bytes();
    if (startsWith(packet, "\x01vorbis"))
        return ContainerKind::OggVorbis;
    if (startsWith(packet, "OpusHead"))
        return ContainerKind::OggOpus;
    if (startsWith(packet, "\x7F"
                           "FLAC"))
        return ContainerKind::OggFlac;
    if (startsWith(packet, "Speex   "))
        return ContainerKind::OggSpeex;
    return ContainerKind::Unknown;
}

Bytes mid(Bytes head, std::size_t from, std::size_t size)
{
    return from < head.size() ? head.substr(from, size) : Bytes();
}

ContainerKind kindOf(Bytes head, bool afterId3)
{
    static const char asfGuid[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11";
    if (startsWith(head, "fLaC"))
        return ContainerKind::Flac;
    if (startsWith(head, "MAC "))
        return ContainerKind::Ape;
    if (startsWith(head, "wvpk"))
        return ContainerKind::WavPack;
    if (startsWith(head, "MPCK") || startsWith(head, "MP+"))
        return ContainerKind::Mpc;
    if (startsWith(head, "TTA1"))
        return ContainerKind::Tta;
    if (startsWith(head, "tBaK"))
        return ContainerKind::Tak;
    if (startsWith(head, "OggS"))
        return oggKind(head);
    if (startsWith(head, "RIFF") && mid(head, 8, 4) == "WAVE")
        return ContainerKind::Wav;
    if (startsWith(head, "FORM") && (mid(head, 8, 4) == "AIFF" || mid(head, 8, 4) == "AIFC"))
        return ContainerKind::Aiff;
    if (mid(head, 4, 4) == "ftyp")
        return ContainerKind::Mp4;
    if (startsWith(head, Bytes(asfGuid, 8)))
        return ContainerKind::Asf;
    if (head.size() >= 2 && at(head, 0) == 0xFF && (at(head, 1) & 0xE0) == 0xE0)
        return ContainerKind::Mpeg;
    // An ID3v2 tag followed by something unknown (padding, a stray byte):
    // MPEG audio is by far the likeliest.
    return afterId3 ? ContainerKind::Mpeg : ContainerKind::Unknown;
}

// Up to kProbeSize bytes from offset; empty when nothing can be read there.
std::size_t readAt(int fd, std::int64_t offset, char *buffer)
{
    std::size_t done = 0;
    while (done < kProbeSize) {
        const ssize_t got = ::pread(fd, buffer + done, kProbeSize - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    return done;
}

} // namespace

ContainerKind DetectContainer(const char *path)
{
    PosixFiles::Fd file;
    file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        return ContainerKind::Unknown;
    char buffer[kProbeSize];
    Bytes head(buffer, readAt(file.fd, 0, buffer));
    const std::int64_t skip = id3v2Size(head);
    if (skip == 0)
        return kindOf(head, false);
    head = Bytes(buffer, readAt(file.fd, skip, buffer));
    return kindOf(head, true);
}
