// Build step: scrambles the plain branding values into the program folder's
// branding file.
#include "app/Branding.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: brandmaker <branding.ini> <brandfile.dll>\n");
        return 2;
    }
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "brandmaker: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const Branding branding = Branding::fromIniText(QString::fromUtf8(in.readAll()));
    if (!SaveBrandingFile(args.at(2), branding)) {
        std::fprintf(stderr, "brandmaker: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
