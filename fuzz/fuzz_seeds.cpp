// Writes seed replies built by the tests' own fixtures into the corpus
// folders bench/fuzz.sh names: fuzz_seeds <corpus root>.
#include "cd/MusicBrainzFixtures.h"

#include <QDir>
#include <QFile>

namespace F = MusicBrainzFixtures;

static void write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString mb = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/fuzz_musicbrainz");
    const QByteArray discId = "m.wjLfLe7XrMz1c_iAL6qo06Q4w-";
    F::Release one{"76df3287-6cda-33eb-8e9a-044b5e15ffdd", "Sublime", F::credit("Sublime"),
                   "1996-07-30", "US", F::tracks({"Garden Grove", "What I Got", "Wrong Way"}),
                   discId};
    F::Release two{"8a0e2c5e-1d1b-4e5a-9c8d-7f6e5d4c3b2a", "Split", F::credit("A", " & ", "B"),
                   "2001", "XE", {{"Own", F::credit("C")}, {"Shared", ""}}, "other"};
    two.front = "false";
    two.extraMediumBefore = "{\"position\":1,\"format\":\"DVD\",\"track-count\":0,\"tracks\":[]}";
    // The first byte of each seed is the disc's audio track count.
    write(mb, QStringLiteral("disc"), "\x03" + F::discReply(discId, {one, two}));
    write(mb, QStringLiteral("toc"), "\x02" + F::tocReply({two, one}));
    write(mb, QStringLiteral("error"), "\x01{\"error\":\"Not found\",\"help\":\"...\"}");
    return 0;
}
