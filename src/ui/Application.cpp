#include "ui/Application.h"

#include <QApplication>
#include <QMainWindow>

int RunSonicMill(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("MainForm"));
    window.show();
    return app.exec();
}
