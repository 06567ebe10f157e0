#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/RestoreState.h"
#include "app/Settings.h"
#include "app/Version.h"
#include "platform/Console.h"
#include "platform/Paths.h"
#include "prompt/ui/MessageDialog.h"
#include "cli/BatchRestore.h"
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

// Where no desktop names an icon theme, Qt searches the generic one (hicolor), which holds none
// of the standard pictures the dialogs show; the search alone took longer than building the
// whole window. The style's own pictures are then taken straight away.
void skipTheGenericIconTheme() {
    if (QIcon::themeName() == QStringLiteral("hicolor")) {
        const QString none = QStringLiteral("obnova-no-theme");
        QIcon::setThemeName(none);
        QIcon::setFallbackThemeName(none);
    }
}

// What Qt says while it looks for a display is held back: where none can be opened it ends the
// process with a page about plugins, where the operator needs one line that says what to do.
struct StartMessages {
    static inline QtMessageHandler previous = nullptr;
    static inline std::vector<std::pair<QtMsgType, QString>> held;

    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::cerr << "obnova: okno nelze otevřít, není k dispozici grafické prostředí; bez okna "
                         "obnovíte zálohu příkazem: obnova --batch CESTA\n";
            std::_Exit(3);
        }
        held.emplace_back(type, text);
    }
    static void install() { previous = qInstallMessageHandler(handler); }
    // The display is there. Qt's own diagnostics are for the developer: a release build keeps
    // them off the operator's console (on Windows Qt says something of DPI awareness at every
    // start) and lets only errors through; a debug build shows everything where Qt would.
    static void release() {
        qInstallMessageHandler(kQuiet ? quiet : previous);
        for (const auto& [type, text] : held) {
            if (!kQuiet || isError(type)) pass(type, QMessageLogContext(), text);
        }
        held.clear();
    }
#ifdef NDEBUG
    static constexpr bool kQuiet = true;
#else
    static constexpr bool kQuiet = false;
#endif
    static bool isError(QtMsgType type) { return type == QtCriticalMsg || type == QtFatalMsg; }
    static void pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (previous) {
            previous(type, context, text);
        } else {
            std::cerr << text.toStdString() << '\n';
        }
    }
    static void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (isError(type)) pass(type, context, text);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    // The unattended form needs no display: it is answered before Qt is started.
    {
        const platform::Utf8ConsoleOutput console;
        if (const auto status = cli::runCommandLine(app::processArguments(argc, argv),
                                                        std::cout, std::cerr, true)) {
            return *status;
        }
    }
    StartMessages::install();
    QApplication application(argc, argv);
    StartMessages::release();
    // The application title; Qt adds no suffix to window captions without a display name.
    QApplication::setApplicationName(QStringLiteral("obnova"));
    QApplication::setApplicationVersion(QString::fromLatin1(app::kVersion));
    substituteWindowsFonts();
    skipTheGenericIconTheme();
    restore::installCzechQtTexts(application);

    app::RestoreState state;
    restore::SourceDialogsQt dialogs;
    // Explorer's or the desktop's "Ověřit zálohu": the dialog on that backup, verifying at once.
    const std::vector<std::u16string> arguments = app::processArguments(argc, argv);
    const bool verifyWindow = arguments.size() >= 2 && arguments[1] == u"--verify-window";
    const std::u16string parCesta =
        verifyWindow ? (arguments.size() == 3 ? arguments[2] : std::u16string())
                     : app::parCestaFrom(arguments, platform::programFilePath(), app::namesThisProgram);
    restore::TFrObnova form(state, dialogs, parCesta, app::loadSettings);
    dialogs.setParent(&form);
    prompt::setMainForm(&form);
    form.show();
    if (verifyWindow && !parCesta.empty()) {
        QTimer::singleShot(0, &form, &restore::TFrObnova::BtnOveritClick);
    }
    const int status = application.exec();
    if (status != 0) return status;
    if (!form.allRestored()) return 1;
    return form.warned() ? cli::kRestoredWithWarningStatus : 0;
}
