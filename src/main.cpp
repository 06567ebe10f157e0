#include <QApplication>
#include <QFont>

#include <iostream>

#include "app/CommandLine.h"
#include "app/RestoreState.h"
#include "app/Settings.h"
#include "platform/CommandFile.h"
#include "platform/Paths.h"
#include "prompt/ui/MessageDialog.h"
#include "restore/BatchRestore.h"
#include "restore/ui/FrObnova.h"
#include "restore/ui/SourceDialogsQt.h"

namespace {

// The dialogs name the Windows fonts they were drawn with; where those are missing, the fonts
// closest in metrics take their place (Liberation Sans is drawn to Arial's widths).
void substituteWindowsFonts() {
    const QStringList closest{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                              QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), closest);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), closest);
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::useSystemLocale();
    // The unattended form needs no display: it is answered before Qt is started.
    if (const auto status =
            restore::runCommandLine(app::processArguments(argc, argv), std::cout, std::cerr)) {
        return *status;
    }
    QApplication application(argc, argv);
    // The application title; Qt adds no suffix to window captions without a display name.
    QApplication::setApplicationName(QStringLiteral("obnova"));
    QApplication::setApplicationVersion(QStringLiteral(OBNOVA_VERSION));
    substituteWindowsFonts();

    app::RestoreState state;
    restore::SourceDialogsQt dialogs;
    const std::u16string parCesta =
        app::parCestaFrom(app::processArguments(argc, argv), platform::programFilePath());
    restore::TFrObnova form(state, dialogs, parCesta, app::loadSettings);
    dialogs.setParent(&form);
    prompt::setMainForm(&form);
    form.show();
    const int status = application.exec();
    return status != 0 ? status : (form.allRestored() ? 0 : 1);
}
