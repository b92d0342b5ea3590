// Entry of the client program. The windows arrive with the shell's own units; until then the
// program shows an empty main window so the build and start can be checked.
#include "resources/resources_init.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quillet_resources_init();
    QWidget window;
    window.setWindowTitle(QString());
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
