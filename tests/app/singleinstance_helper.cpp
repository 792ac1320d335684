// Acts as one instance of the program:
//   singleinstance_helper serve <server name> [<path>...]
//       starts like the program: either hands its paths over and prints
//       "handed-over", or becomes the first instance, prints "listening",
//       then "path <hex of UTF-8>" per received path and "activate", and ends
//       after the first activation request;
//   singleinstance_helper send <server name> <path>...
//       starts like a later instance: prints "handed-over" (exit 0) or
//       "primary" (exit 2) when no instance was running.
#include "app/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace
{
void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    SingleInstance instance(args.at(2));
    if (args.at(1) == QLatin1String("send")) {
        const bool handedOver = instance.start(args.mid(3)) == SingleInstance::Outcome::HandedOver;
        say(handedOver ? "handed-over" : "primary");
        return handedOver ? 0 : 2;
    }
    if (instance.start(args.mid(3)) == SingleInstance::Outcome::HandedOver) {
        say("handed-over");
        return 0;
    }
    if (!instance.isListening()) {
        say("not-listening");
        return 3;
    }
    QObject::connect(&instance, &SingleInstance::pathReceived, &app,
                     [](const QString &path) { say("path " + path.toUtf8().toHex()); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] {
        say("activate");
        QCoreApplication::quit();
    });
    say("listening");
    return app.exec();
}
