#include "app/Branding.h"

#include "common/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
// The program's own scrambling key.
constexpr unsigned char BrandKey[8] = {0x53, 0x4D, 0x69, 0x6C, 0x6C, 0x3A, 0x7E, 0x29};
const QString Section = QStringLiteral("SYSTEM");

QByteArray scrambleLine(const QByteArray &line)
{
    QByteArray out;
    out.reserve(line.size() * 2);
    for (int k = 0; k < line.size(); ++k) {
        const unsigned char value = static_cast<unsigned char>(line.at(k)) ^ BrandKey[k % 8];
        out.append(QByteArray::number(value, 16).rightJustified(2, '0').toUpper());
    }
    return out;
}

QByteArray unscrambleLine(const QByteArray &line)
{
    QByteArray out;
    const QByteArray hex = line.trimmed();
    for (int k = 0; k + 1 < hex.size(); k += 2) {
        bool ok = false;
        const int value = hex.mid(k, 2).toInt(&ok, 16);
        if (!ok)
            break; // an odd line ends where its hexadecimal run ends
        out.append(char(value ^ BrandKey[(k / 2) % 8]));
    }
    return out;
}
} // namespace

QString BrandingFileName()
{
    return QStringLiteral("brandfile.dll");
}

QByteArray ScrambleBrandingText(const QString &plainText)
{
    QByteArray out;
    const QList<QByteArray> lines = plainText.toUtf8().split('\n');
    for (const QByteArray &line : lines) {
        QByteArray clean = line;
        if (clean.endsWith('\r'))
            clean.chop(1);
        if (clean.isEmpty() && &line == &lines.last())
            break;
        out.append(scrambleLine(clean));
        out.append("\r\n");
    }
    return out;
}

QString UnscrambleBrandingText(const QByteArray &scrambled)
{
    QByteArray plain;
    for (const QByteArray &line : scrambled.split('\n')) {
        plain.append(unscrambleLine(line));
        plain.append('\n');
    }
    return QString::fromUtf8(plain);
}

Branding Branding::fromIniText(const QString &text)
{
    const IniFile ini = IniFile::fromText(text);
    Branding b;
    b.name = ini.readString(Section, QStringLiteral("Name"));
    b.version = ini.readString(Section, QStringLiteral("Version"));
    b.copyright = ini.readString(Section, QStringLiteral("Copyright"));
    b.skin = ini.readString(Section, QStringLiteral("Skin"));
    b.helpHomePageLink = ini.readString(Section, QStringLiteral("HelpHomePageLink"));
    b.helpMoreFreeToolsLink = ini.readString(Section, QStringLiteral("HelpMoreFreeToolsLink"));
    b.helpCheckForUpdatesLink = ini.readString(Section, QStringLiteral("HelpCheckForUpdatesLink"));
    b.helpSupportLink = ini.readString(Section, QStringLiteral("HelpSupportLink"));
    b.tab1Visible = ini.readBool(Section, QStringLiteral("1Checked"), true);
    b.tab2Visible = ini.readBool(Section, QStringLiteral("2Checked"), true);
    b.tab1Caption = ini.readString(Section, QStringLiteral("1Checked_Caption"));
    b.tab2Caption = ini.readString(Section, QStringLiteral("2Checked_Caption"));
    return b;
}

QString Branding::toIniText() const
{
    IniFile ini;
    ini.writeString(Section, QStringLiteral("Name"), name);
    ini.writeString(Section, QStringLiteral("Version"), version);
    ini.writeString(Section, QStringLiteral("Copyright"), copyright);
    ini.writeString(Section, QStringLiteral("Skin"), skin);
    ini.writeString(Section, QStringLiteral("HelpHomePageLink"), helpHomePageLink);
    ini.writeString(Section, QStringLiteral("HelpMoreFreeToolsLink"), helpMoreFreeToolsLink);
    ini.writeString(Section, QStringLiteral("HelpCheckForUpdatesLink"), helpCheckForUpdatesLink);
    ini.writeString(Section, QStringLiteral("HelpSupportLink"), helpSupportLink);
    ini.writeBool(Section, QStringLiteral("1Checked"), tab1Visible);
    ini.writeBool(Section, QStringLiteral("2Checked"), tab2Visible);
    ini.writeString(Section, QStringLiteral("1Checked_Caption"), tab1Caption);
    ini.writeString(Section, QStringLiteral("2Checked_Caption"), tab2Caption);
    return ini.toText();
}

bool LoadBrandingFile(const QString &path, Branding *branding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *branding = Branding::fromIniText(UnscrambleBrandingText(file.readAll()));
    return true;
}

bool SaveBrandingFile(const QString &path, const Branding &branding)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ScrambleBrandingText(branding.toIniText()));
    return file.commit();
}
