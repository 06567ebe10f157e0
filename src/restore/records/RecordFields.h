#pragma once

#include <optional>
#include <string_view>

#include "platform/Files.h"
#include "restore/records/PhaseTimes.h"
#include "restore/records/RecordFile.h"

namespace restore {

// The fields every kind of record shares, written and read one way: a file's stamp (which file,
// its size, its times) under a prefix ("backup_": backup_vol, backup_id, backup_size,
// backup_mtime, backup_ctime), and a restore's phase times (data_ms, index_ms, finish_ms,
// with the backup's size).
void setStamp(RecordEntry& entry, std::string_view prefix, const platform::FileStamp& stamp);
std::optional<platform::FileStamp> stampOf(const RecordEntry& entry, std::string_view prefix);
void setTimes(RecordEntry& entry, const PhaseTimes& times);
std::optional<PhaseTimes> timesOf(const RecordEntry& entry);

}  // namespace restore
