#include <QApplication>
#include <QLabel>

// The smallest Qt widget program: the floor of the editor's time to its first frame.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hallo"));
    label.show();
    return app.exec();
}
