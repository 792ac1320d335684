// The tag tool reads the tag file with a reader of its own (plain C++, no
// Qt). It must take every file exactly as the program's own reader does: the
// files the program writes, hand-made odd ones and a large set of generated
// ones are read through both and every value compared.

#include "TagFileReader.h"
#include "UnicodeText.h"
#include "builders/TagFile.h"
#include "builders/TagStage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QByteArray utf8(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString show(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Reads the file at path with both readers; empty when they agree, otherwise
// what differs.
QString compareReaders(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + path;
    const QByteArray bytes = file.readAll();
    const TagFile program(path);
    const ToolTagFile::Contents tool =
        ToolTagFile::Contents::FromBytes(std::string_view(bytes.constData(), size_t(bytes.size())));

    QStringList differences;
    const auto differ = [&](const QString &what, const QByteArray &expected,
                            const QByteArray &got) {
        if (expected != got)
            differences.append(what + QStringLiteral(": program [") + show(expected) +
                               QStringLiteral("] tool [") + show(got) + QLatin1Char(']'));
    };
    differ(QStringLiteral("type"), program.typeName().toUtf8(), utf8(tool.typeName()));
    TagFamily family = TagFamily::Mp4;
    ToolTagFile::Family toolFamily = ToolTagFile::Family::Mp4;
    const bool known = TagFamilyFromName(program.typeName(), &family);
    const bool toolKnown = ToolTagFile::FamilyFromName(tool.typeName(), &toolFamily);
    if (known != toolKnown || (known && int(family) != int(toolFamily)))
        differences.append(QStringLiteral("family"));
    for (TagField field : TagFile::fieldsInWritingOrder()) {
        differ(TagFile::keyName(field), program.value(field).toUtf8(),
               utf8(tool.value(ToolTagFile::Field(int(field)))));
    }
    if (program.writeTag() != tool.writeTag())
        differences.append(QStringLiteral("writetag"));
    return differences.join(QLatin1Char('\n'));
}

// Values that break naive readers.
const char *const kOddValues[] = {
    "",
    " ",
    "plain",
    "  blanks at both ends  ",
    "\"double quoted\"",
    "'single quoted'",
    "\"",
    "'",
    "\"\"",
    "\"unbalanced'",
    "a = b; c",
    "=starts with equals",
    ";starts like a comment",
    "[starts like a section]",
    "back\\slash\\",
    "\\n is not a line break",
    "line one\nline two",
    "CR LF\r\nand CR\ronly",
    "\n",
    "\r\n\r\n",
    "trailing break\n",
    " \"quoted with breaks\n\" ",
    "C:\\Music\\\"x\"",
    "Ärtïst – 日本語 🎵",
    "\u00a0no-break blanks\u3000",
    "\u2028line separator\u2029",
    "tab\there",
    "Kelvin \u212a and long \u017f",
};

} // namespace

class TestTagFileReading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keysAndFamiliesMatchTheProgram();
    void readsWhatTheProgramWrites_data();
    void readsWhatTheProgramWrites();
    void readsOddFilesAsTheProgramDoes_data();
    void readsOddFilesAsTheProgramDoes();
    void readsGeneratedFilesAsTheProgramDoes();
    void parsesNumbersAsTheProgramDoes();

private:
    QString writeBytes(const QByteArray &bytes);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestTagFileReading::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestTagFileReading::writeBytes(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("tag%1.txt").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestTagFileReading::keysAndFamiliesMatchTheProgram()
{
    for (TagField field : TagFile::fieldsInWritingOrder())
        QCOMPARE(QString::fromLatin1(ToolTagFile::KeyName(ToolTagFile::Field(int(field)))),
                 TagFile::keyName(field));
    QCOMPARE(int(TagFile::fieldsInWritingOrder().size()), ToolTagFile::FieldCount);
    for (TagFamily family : {TagFamily::Mp4, TagFamily::Id3v2, TagFamily::Ogg, TagFamily::Wma,
                             TagFamily::Alac, TagFamily::Flac, TagFamily::Apev2, TagFamily::Wav}) {
        ToolTagFile::Family read = ToolTagFile::Family::Wav;
        QVERIFY(ToolTagFile::FamilyFromName(TagFamilyName(family).toStdString(), &read));
        QCOMPARE(int(read), int(family));
    }
}

// Every family's tag file as the job builder writes it and as TagFile saves
// it, with every odd value in every field.
void TestTagFileReading::readsWhatTheProgramWrites_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QList<TagField> fields = TagFile::fieldsInWritingOrder();
    int row = 0;
    for (TagFamily family : {TagFamily::Mp4, TagFamily::Id3v2, TagFamily::Ogg, TagFamily::Wma,
                             TagFamily::Alac, TagFamily::Flac, TagFamily::Apev2, TagFamily::Wav}) {
        // Each field gets a different odd value in each family.
        TagFileEntries entries;
        for (int i = 0; i < fields.size(); ++i) {
            const char *value = kOddValues[(i + row * 5) % std::size(kOddValues)];
            const TagField field = fields.at(i);
            entries.append({field, field == TagField::WriteTag ? QStringLiteral("1")
                                                               : QString::fromUtf8(value)});
        }
        const QByteArray built = NewTagFileText(family, entries).toUtf8();
        QTest::addRow("%s builder", qPrintable(TagFamilyName(family))) << built;

        TagFile saved = TagFile::fromText(QString());
        saved.setType(family);
        for (const auto &entry : entries)
            saved.setValue(entry.first, entry.second);
        QTest::addRow("%s saved", qPrintable(TagFamilyName(family)))
            << QByteArray("\xEF\xBB\xBF") + saved.toText().toUtf8();
        ++row;
    }
    // One value per file, every odd value in turn, and a very long one.
    for (size_t i = 0; i < std::size(kOddValues); ++i) {
        const QString value = QString::fromUtf8(kOddValues[i]);
        QTest::addRow("odd value %d", int(i))
            << NewTagFileText(TagFamily::Id3v2,
                              {{TagField::Comment, value}, {TagField::Title, value + value}})
                   .toUtf8();
    }
    QString longValue;
    for (int i = 0; longValue.size() < 300000; ++i)
        longValue += QStringLiteral("Verse %1 – 歌詞 \"=;\\\n").arg(i);
    QTest::addRow("very long value")
        << NewTagFileText(TagFamily::Flac, {{TagField::Comment, longValue}}).toUtf8();
}

void TestTagFileReading::readsWhatTheProgramWrites()
{
    QFETCH(QByteArray, bytes);
    const QString path = writeBytes(bytes);
    QVERIFY(!path.isEmpty());
    const QString differences = compareReaders(path);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

// Files the program never writes but may meet: other line ends and encodings,
// damaged text, repeated and oddly spelled names.
void TestTagFileReading::readsOddFilesAsTheProgramDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray body("[taginfo]\r\ntype=flac\r\n[tag]\r\nTitle=T\r\nArtist= \"A\" \r\n");
    const auto utf16 = [](const QString &text, bool little) {
        QByteArray out(little ? "\xFF\xFE" : "\xFE\xFF");
        for (QChar c : text) {
            const char16_t u = c.unicode();
            out.append(char(little ? u & 0xFF : u >> 8));
            out.append(char(little ? u >> 8 : u & 0xFF));
        }
        return out;
    };
    const QString text = QString::fromUtf8(body) + QStringLiteral("Album=日本語 🎵\r\n");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only a byte-order mark") << bom;
    QTest::newRow("no byte-order mark") << body;
    QTest::newRow("two byte-order marks") << bom + bom + body;
    QTest::newRow("three byte-order marks") << bom + bom + bom + body;
    QTest::newRow("line feeds") << QByteArray(body).replace("\r\n", "\n");
    QTest::newRow("carriage returns") << QByteArray(body).replace("\r\n", "\r");
    QTest::newRow("mixed line ends")
        << QByteArray("[taginfo]\r\r\ntype=ogg\n\r[tag]\r\n\nTitle=x\r");
    QTest::newRow("no final line end") << QByteArray("[taginfo]\ntype=wav\n[tag]\nTitle=last");
    QTest::newRow("UTF-16 LE") << utf16(text, true);
    QTest::newRow("UTF-16 BE") << utf16(text, false);
    QTest::newRow("UTF-16 LE, mark twice") << utf16(QChar(0xFEFF) + text, true);
    QTest::newRow("UTF-16 odd length") << utf16(text, true) + 'x';
    QTest::newRow("UTF-16 lone surrogates")
        << utf16(QString::fromUtf8(body) + QStringLiteral("Album=a") + QChar(0xD800) +
                     QStringLiteral("b\r\nGenre=") + QChar(0xDC00) +
                     QStringLiteral("\r\nComment=x") + QChar(0xD83C),
                 true);
    QTest::newRow("UTF-16 lone surrogate against the companion")
        << utf16(QString::fromUtf8("[taginfo]\r\ntype=mp4\r\n[tag]\r\nComment=a") + QChar(0xD800) +
                     QStringLiteral(" b\r\nComment.escaped=a?\\nb\r\n"),
                 true);
    QTest::newRow("bytes that are not UTF-8")
        << bom + body +
               QByteArray("Album=\x80\xC3(\xE2\x82z\xED\xA0\x80\xF4\x90\x80\x80\xC0\xAF\xFF\r\n"
                          "Genre=\xF0\x9F\x8E\r\nComment=\xC3\r\n");
    QTest::newRow("NUL bytes") << bom + body + QByteArray("Album=a\0b\r\nGenre=\0\r\n", 21);
    QTest::newRow("names in other letter cases")
        << QByteArray("[TAGINFO]\r\nTYPE=Id3V2\r\n[Tag]\r\ntitle=t\r\nARTIST=a\r\n"
                      "replaygain_track_gain=-1 dB\r\n");
    QTest::newRow("Kelvin sign and long s in names")
        << QByteArray("[taginfo]\r\ntype=mp4\r\n[tag]\r\nTrac\xE2\x84\xAANo=5\r\n"
                      "Di\xC5\xBF"
                      "cNo=2\r\nArti\xC5\xBFt=x\r\n");
    QTest::newRow("blanks around names")
        << QByteArray("  [ taginfo ]  \r\n\t type \t= wma \r\n[\ttag\t]\r\n  Title  =  T  \r\n"
                      "\xC2\xA0"
                      "Album\xE3\x80\x80=\xE2\x80\x83x\xE2\x80\x83\r\n");
    QTest::newRow("unicode blanks around a type")
        << QByteArray("[taginfo]\r\ntype=\xE2\x80\x80"
                      "flac\xC2\x85\r\n[tag]\r\nTitle=T\r\n");
    QTest::newRow("repeated sections and keys")
        << QByteArray("[tag]\r\nTitle=first section\r\n[taginfo]\r\ntype=mp4\r\ntype=flac\r\n"
                      "[tag]\r\nTitle=second section\r\n[tag]\r\nArtist=third\r\n");
    QTest::newRow("comments and other lines")
        << QByteArray("; comment\r\n[taginfo]\r\n;type=flac\r\ntype=ogg\r\n[tag]\r\n"
                      "=no key\r\n  =no key\r\nno equals sign\r\n; Title=commented\r\n"
                      "Title=shown\r\n[tag\r\nArtist=after an open bracket\r\n"
                      "[]\r\nAlbum=after an empty section\r\n");
    QTest::newRow("section header with text after it")
        << QByteArray("[taginfo] tail\r\ntype=apev2\r\n[tag]]\r\nTitle=x\r\n[tag] ; note\r\n"
                      "Title=y\r\n");
    QTest::newRow("quotes") << QByteArray(
        "[taginfo]\r\ntype=\"flac\"\r\n[tag]\r\nTitle=\"\"\r\nArtist='\"'\r\n"
        "Album=\"a\"b\"\r\nGenre= ' x ' \r\nComment=\"\r\nComposer='\r\n"
        "Date=\"\"\"\"\r\n");
    QTest::newRow("companion keys")
        << QByteArray("[taginfo]\r\ntype=flac\r\n[tag]\r\n"
                      "Title=a b\r\nTitle.escaped=a\\nb\r\n"
                      "Artist=a b\r\nArtist.escaped=a\\n\\nb\r\n"
                      "Album.escaped=no main key\r\n"
                      "Album.escaped=second\r\n"
                      "Genre=\"  x  \"\r\nGenre.escaped=  x\\r\\n\r\n"
                      "Comment=c\\ d\r\nComment.escaped=c\\\\\\rd\\q\\\r\n"
                      "Composer=\r\nComposer.escaped=\r\n"
                      "TITLE.ESCAPED=ignored, Title.escaped came first\r\n"
                      "Cover=/tmp/a b.jpg\r\nCover.escaped=/tmp/a\\nb.jpg\r\n");
    QTest::newRow("companion before its main key")
        << QByteArray("[taginfo]\r\ntype=ogg\r\n[tag]\r\nTitle.escaped=x\\ny\r\nTitle=x y\r\n");
    QTest::newRow("writetag values")
        << QByteArray("[taginfo]\r\ntype=mp4\r\n[tag]\r\nwritetag=\" +1 \"\r\ntool=Lame\r\n");
    for (const char *flag : {"0",
                             "1",
                             "2",
                             "-1",
                             "+0",
                             "007",
                             " 1",
                             "1 ",
                             "0x1",
                             "1e3",
                             "abc",
                             "",
                             "2147483647",
                             "2147483648",
                             "-2147483648",
                             "-2147483649",
                             "99999999999999999999",
                             "\"\t1\v\"",
                             "\"\xC2\xA0"
                             "1\"",
                             "1 2",
                             "+",
                             "-",
                             "١"}) {
        QTest::addRow("writetag=%s", flag)
            << QByteArray("[taginfo]\r\ntype=wav\r\n[tag]\r\nwritetag=") + flag +
                   QByteArray("\r\ntool=Enc\r\n");
    }
}

void TestTagFileReading::readsOddFilesAsTheProgramDoes()
{
    QFETCH(QByteArray, bytes);
    const QString path = writeBytes(bytes);
    QVERIFY(!path.isEmpty());
    const QString differences = compareReaders(path);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

// Files put together at random from the pieces that matter to the format:
// names, blanks of every kind, quotes, line ends, escapes and stray bytes.
void TestTagFileReading::readsGeneratedFilesAsTheProgramDoes()
{
    const char *const pieces[] = {
        "[taginfo]",
        "[tag]",
        "[TAG]",
        "[ tag ]",
        "[",
        "]",
        "type",
        "=",
        "flac",
        "mp4",
        "OGG",
        "Title",
        "Title.escaped",
        "comment",
        "COMMENT.ESCAPED",
        "writetag",
        "tool",
        "Cover",
        "TrackNo",
        "Trac\xE2\x84\xAANo",
        "1",
        "0",
        "-",
        "+",
        " ",
        "\t",
        "\xC2\xA0",
        "\xE3\x80\x80",
        "\xC2\x85",
        "\xE2\x80\xA8",
        "\"",
        "'",
        ";",
        "\\",
        "\\n",
        "\\r",
        "\\\\",
        "\r\n",
        "\n",
        "\r",
        "\r\n",
        "\r\n",
        "x",
        "日本",
        "🎵",
        "\xEF\xBB\xBF",
        "\x80",
        "\xC3",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xFF",
        "\0",
    };
    QRandomGenerator random(19);
    int failures = 0;
    QString firstFailure;
    for (int n = 0; n < 3000; ++n) {
        QByteArray bytes;
        const int choice = int(random.bounded(8));
        if (choice == 0)
            bytes = "\xEF\xBB\xBF";
        else if (choice == 1)
            bytes = "[taginfo]\r\ntype=flac\r\n[tag]\r\n";
        const int count = int(random.bounded(1, 60));
        for (int i = 0; i < count; ++i) {
            const char *piece = pieces[random.bounded(int(std::size(pieces)))];
            bytes.append(piece, qsizetype(*piece ? std::strlen(piece) : 1));
        }
        const QString path = writeBytes(bytes);
        QVERIFY(!path.isEmpty());
        const QString differences = compareReaders(path);
        if (!differences.isEmpty() && failures++ == 0)
            firstFailure = show(bytes) + QLatin1Char('\n') + differences;
        QFile::remove(path);
    }
    QVERIFY2(failures == 0,
             qPrintable(QString::number(failures) + QStringLiteral(" files differ; the first:\n") +
                        firstFailure));
}

// The tool reads "writetag" and the MP4 number pairs as the program's
// QString::toInt after trimming.
void TestTagFileReading::parsesNumbersAsTheProgramDoes()
{
    const char *const pieces[] = {"0",          "1",          "9",           "+",        "-",
                                  " ",          "\t",         "\v",          "\xC2\xA0", "x",
                                  "2147483647", "2147483648", "00000000000", "/",        "."};
    QRandomGenerator random(7);
    for (int n = 0; n < 5000; ++n) {
        QByteArray bytes;
        const int count = int(random.bounded(1, 6));
        for (int i = 0; i < count; ++i)
            bytes.append(pieces[random.bounded(int(std::size(pieces)))]);
        bool ok = false;
        const int expected = QString::fromUtf8(bytes).trimmed().toInt(&ok);
        int got = 0;
        const bool toolOk = ToolTagFile::ParseInteger(
            UnicodeText::Trimmed(std::string_view(bytes.constData(), size_t(bytes.size()))), &got);
        QVERIFY2(toolOk == ok && (!ok || got == expected), qPrintable(show(bytes)));
    }
}

QTEST_GUILESS_MAIN(TestTagFileReading)
#include "tst_tagfilereading.moc"
