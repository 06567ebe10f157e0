/*
 * Builds the command lines for gbak, gfix and isql from a RestorePlan; nothing is run here. Each
 * builder that logs in takes the account from the plan and lets passwordArguments decide how the
 * password travels, by the passwordFile it is given. gbak's two forms share gbakRestoreArguments
 * and differ in where the backup comes from and who writes the database. Switches and literal
 * words are passed as plain arguments, file and database names as paths.
 */
#include "restore/plan/ToolCommands.h"

#include "restore/plan/ConnectionString.h"
#include "restore/plan/RestorePlan.h"

#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace restore {

using platform::Argument;

// passwordFile chooses among three forms: empty gives the password as an argument,
// kPasswordOnInput has the tool read it from its input, and anything else is a file to fetch it
// from. kPasswordOnInput is a word for the tool and not a file's name, so it goes as plain text.
std::vector<Argument> passwordArguments(const std::u16string& password,
                                        const std::u16string& passwordFile) {
    if (passwordFile.empty()) return {Argument::plain(u"-password"), Argument::plain(password)};
    if (passwordFile == kPasswordOnInput) {
        return {Argument::plain(u"-fetch_password"), Argument::plain(passwordFile)};
    }
    return {Argument::plain(u"-fetch_password"), Argument::path(passwordFile)};
}

// Makes the same choice as passwordArguments, so the two have to change together. It gives an
// empty view when the password comes on input.
std::u16string_view passwordSwitch(const std::u16string& passwordFile) {
    if (passwordFile == kPasswordOnInput) return {};
    return passwordFile.empty() ? u"-password" : u"-fetch_password";
}

// The line break ends the password, since the tool reads it as one line.
std::string passwordInput(const std::u16string& password) {
    return platform::textForTools(password) + "\n";
}

namespace {

// What every restore by gbak starts with: the switch, its reports of progress (which name the
// phase the window shows), whose credentials, and that the target may be replaced.
std::vector<Argument> gbakRestoreArguments(const RestorePlan& plan,
                                           const std::u16string& passwordFile, OldTextFix oldText) {
    // gbakCommand removes -v by its position, so -r and -v must stay the first two.
    std::vector<Argument> arguments{Argument::plain(u"-r"), Argument::plain(u"-v"),
                                    Argument::plain(u"-user"), Argument::plain(plan.gbakUser)};
    for (Argument& argument : passwordArguments(plan.gbakPassword, passwordFile)) {
        arguments.push_back(std::move(argument));
    }
    arguments.push_back(Argument::plain(u"-REP"));
    // Each switch needs the code page right after it. With both asked for, the code page is given
    // twice, once behind each.
    for (const auto& [named, option] : {std::pair{oldText.metadata, u"-fix_fss_metadata"},
                                        std::pair{oldText.data, u"-fix_fss_data"}}) {
        if (!named) continue;
        arguments.push_back(Argument::plain(option));
        arguments.push_back(Argument::plain(plan.oldTextCodePage));
    }
    return arguments;
}

}  // namespace

platform::Command gbakCommand(const RestorePlan& plan, const std::u16string& target,
                              const std::u16string& passwordFile, OldTextFix oldText,
                              bool backupOnInput, GbakPart part) {
    std::vector<Argument> arguments = gbakRestoreArguments(plan, passwordFile, oldText);
    // gbak's -i loads the records but leaves the indexes inactive, so that they can be built
    // afterwards with ALTER INDEX.
    if (part == GbakPart::DataWithIndexesInactive) arguments.push_back(Argument::plain(u"-i"));
    // Index 1 is the -v from gbakRestoreArguments.
    if (part == GbakPart::MetadataOnly) {
        // Its words are of no use to anyone: what it restores is read from the file.
        arguments.erase(arguments.begin() + 1);
        arguments.push_back(Argument::plain(u"-m"));
    }
    // The word stdin is gbak's name for its standard input and must not be treated as a path. The
    // order matters too: a restore takes the backup first, then the target.
    arguments.push_back(backupOnInput ? Argument::plain(u"stdin") : Argument::path(plan.backup));
    arguments.push_back(Argument::path(target));
    return {plan.gbakProgram, std::move(arguments)};
}

// The server writes the database, so serverPath is the path as the server knows it, without the
// server's part (restoredOnServer). The backup is streamed through stdin, so the server need not
// reach this machine's file. The plan must hold a service manager, which it does only when the
// connection names a server.
platform::Command gbakServiceCommand(const RestorePlan& plan, const std::u16string& serverPath,
                                     const std::u16string& passwordFile, OldTextFix oldText) {
    std::vector<Argument> arguments = gbakRestoreArguments(plan, passwordFile, oldText);
    for (Argument argument : {Argument::plain(u"-se"), Argument::plain(plan.serviceManager),
                              Argument::plain(u"stdin"), Argument::path(serverPath)}) {
        arguments.push_back(std::move(argument));
    }
    return {plan.gbakProgram, std::move(arguments)};
}

platform::Command gfixCommand(const RestorePlan& plan, const std::u16string& passwordFile) {
    // The database by the name this machine reaches it: gfix runs here.
    return gfixOnlineCommand(plan, plan.database, passwordFile);
}

// Takes the database separately from the plan, so it can also bring online one that is not at
// plan.database.
platform::Command gfixOnlineCommand(const RestorePlan& plan, const std::u16string& database,
                                    const std::u16string& passwordFile) {
    std::vector<Argument> arguments{Argument::plain(u"-online"), Argument::plain(u"-user"),
                                    Argument::plain(plan.gfixUser)};
    for (Argument& argument : passwordArguments(plan.gfixPassword, passwordFile)) {
        arguments.push_back(std::move(argument));
    }
    arguments.push_back(Argument::path(database));
    return {plan.gfixProgram, std::move(arguments)};
}

platform::Command isqlCountCommand(const RestorePlan& plan, const std::u16string& database,
                                   const std::u16string& script,
                                   const std::u16string& passwordFile) {
    // Without -b isql goes on after a statement that fails, so one failed count does not cost the
    // rest.
    return isqlScriptCommand(plan, database, script, passwordFile, false);
}

// isql logs in with gfix's account; the plan has none of its own for it.
platform::Command isqlScriptCommand(const RestorePlan& plan, const std::u16string& database,
                                    const std::u16string& script,
                                    const std::u16string& passwordFile, bool stopAtError) {
    // Names in UTF-8, whatever the database's own character set: they are compared with gbak's.
    std::vector<Argument> arguments{Argument::plain(u"-q"), Argument::plain(u"-ch"),
                                    Argument::plain(u"UTF8"), Argument::plain(u"-user"),
                                    Argument::plain(plan.gfixUser)};
    for (Argument& argument : passwordArguments(plan.gfixPassword, passwordFile)) {
        arguments.push_back(std::move(argument));
    }
    // -b: the first statement that fails ends isql with a status that says so.
    if (stopAtError) arguments.push_back(Argument::plain(u"-b"));
    // For isql -i names the script to read, unlike gbak's -i, which is about indexes.
    arguments.push_back(Argument::plain(u"-i"));
    arguments.push_back(Argument::path(script));
    arguments.push_back(Argument::path(database));
    return {plan.tools.isql, std::move(arguments)};
}

// Each element of switches becomes one argument, so a switch and its value are two elements:
// -write, then async. They come before the account and the database.
platform::Command gfixSwitchCommand(const RestorePlan& plan, const std::u16string& database,
                                    std::vector<std::u16string> switches,
                                    const std::u16string& passwordFile) {
    std::vector<Argument> arguments;
    for (std::u16string& text : switches) arguments.push_back(Argument::plain(std::move(text)));
    arguments.push_back(Argument::plain(u"-user"));
    arguments.push_back(Argument::plain(plan.gfixUser));
    for (Argument& argument : passwordArguments(plan.gfixPassword, passwordFile)) {
        arguments.push_back(std::move(argument));
    }
    arguments.push_back(Argument::path(database));
    return {plan.gfixProgram, std::move(arguments)};
}

// With -no_update gfix reports what it finds and repairs nothing; -full extends the check from
// pages to the records.
platform::Command gfixValidateCommand(const RestorePlan& plan, const std::u16string& database,
                                      const std::u16string& passwordFile) {
    std::vector<Argument> arguments{Argument::plain(u"-validate"), Argument::plain(u"-full"),
                                    Argument::plain(u"-no_update"), Argument::plain(u"-user"),
                                    Argument::plain(plan.gfixUser)};
    for (Argument& argument : passwordArguments(plan.gfixPassword, passwordFile)) {
        arguments.push_back(std::move(argument));
    }
    arguments.push_back(Argument::path(database));
    return {plan.gfixProgram, std::move(arguments)};
}

// Needs only the program's path, so a gbak can be asked for its version before there is a plan.
platform::Command gbakVersionCommand(const std::u16string& gbakProgram) {
    return {gbakProgram, {Argument::plain(u"-z")}};
}

}  // namespace restore
