#include "editor/form1.h"
#include "editor/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installGermanTranslations(app);
    Form1 window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
