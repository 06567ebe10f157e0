#pragma once

#include <optional>
#include <string>

namespace restore {

// The platform's file-open and folder-browse dialogs, as the restore dialog needs them.
class SourceDialogs {
public:
    virtual ~SourceDialogs() = default;
    // The file the operator confirmed, or nullopt when the dialog was cancelled. `current`
    // fills the file-name box.
    virtual std::optional<std::u16string> chooseFile(const std::u16string& current) = 0;
    // The folder the operator confirmed, or nullopt; `current` is selected when it opens.
    virtual std::optional<std::u16string> chooseFolder(const std::u16string& current) = 0;
    // Whether the chosen backup (a file) or folder of backups is there now: the system's answer.
    virtual bool sourceExists(const std::u16string& path, bool folder) const;
};

}  // namespace restore
