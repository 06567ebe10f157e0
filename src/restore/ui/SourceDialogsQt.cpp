#include "restore/ui/SourceDialogsQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace restore {

std::optional<std::u16string> SourceDialogsQt::chooseFile(const std::u16string& current) {
    QFileDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Vyberte soubor zálohy"));
    // Backups first, as an operator looks for them (either case of the extension); every file
    // second, dotted or not, so that a backup renamed by hand can still be chosen.
    dialog.setNameFilters({QStringLiteral("Zálohy (*.gbk *.GBK)"), QStringLiteral("Všechny soubory (*)")});
    // The dialog does not insist that a typed name exists; the restore dialog says it is not
    // there, and Potvrdit stays off.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!current.empty()) dialog.selectFile(QString::fromStdU16String(current));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdU16String();
}

std::optional<std::u16string> SourceDialogsQt::chooseFolder(const std::u16string& current) {
    const QString chosen = QFileDialog::getExistingDirectory(
        parent_, QStringLiteral("Vyberte složku se zálohami"), QString::fromStdU16String(current),
        QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return std::nullopt;
    QString path = QDir::toNativeSeparators(chosen);
    // No trailing separator, except for a root.
    while (path.size() > 1 && path.endsWith(QDir::separator()) &&
           !path.endsWith(QStringLiteral(":\\"))) {
        path.chop(1);
    }
    return path.toStdU16String();
}

bool installCzechQtTexts(QCoreApplication& application) {
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    // Dates and file types in the chooser's columns follow it too.
    QLocale::setDefault(czech);
    auto* translator = new QTranslator(&application);
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(czech, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            return QCoreApplication::installTranslator(translator);
        }
    }
    delete translator;
    return false;
}

}  // namespace restore
