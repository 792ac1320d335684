#pragma once

#include <QString>

// The branding file "brandfile.dll" in the program folder: INI text (section
// "SYSTEM") stored scrambled line by line. Each line is a run of two-digit
// hexadecimal groups; group k gives the character (group XOR key[k mod 8]).
struct Branding {
    QString name;
    QString version;
    QString copyright;
    QString skin;
    QString helpHomePageLink;
    QString helpMoreFreeToolsLink;
    QString helpCheckForUpdatesLink;
    QString helpSupportLink;
    bool tab1Visible = true;
    bool tab2Visible = true;
    QString tab1Caption;
    QString tab2Caption;

    static Branding fromIniText(const QString &text);
    QString toIniText() const;
};

QString BrandingFileName(); // "brandfile.dll"

// Scrambles or unscrambles the whole text, line by line (UTF-8 bytes).
QByteArray ScrambleBrandingText(const QString &plainText);
QString UnscrambleBrandingText(const QByteArray &scrambled);

// Reads and parses the branding file. False when it cannot be opened.
bool LoadBrandingFile(const QString &path, Branding *branding);
bool SaveBrandingFile(const QString &path, const Branding &branding);
