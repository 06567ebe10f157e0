// The yardstick for start-up: a bare Qt dialog with two controls, started the way obnova is.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Obnova databáze"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Obnova z:")));
    layout->addWidget(new QPushButton(QStringLiteral("Potvrdit")));
    dialog.resize(564, 265);
    dialog.show();
    return application.exec();
}
