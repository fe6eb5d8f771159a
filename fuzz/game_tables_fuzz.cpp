// Feeds arbitrary text to the game's data-table reader. The first byte picks
// the table, the rest is the file's text: malformed JSON, wrong member types,
// numbers beyond 32 bits or float range and deep nesting must be reported
// and skipped, never crash, overread or overflow.
#include <cstdio>
#include <string_view>

#include "game/model/DataTables.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    // The reader logs every skipped record; the fuzzer's own output is enough.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    if (!quiet || size < 1 || size > 1 << 22) return 0;

    const std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
    DataTables tables;
    TableReport report;
    std::size_t stored = 0;
    switch (data[0] % 4) {
    case 0:
        report = tables.readUnitParams(json);
        stored = tables.unitParams().size();
        break;
    case 1:
        report = tables.readItems(json);
        stored = tables.items().size();
        break;
    case 2:
        report = tables.readStages(json);
        stored = tables.waves().size();
        for (const auto& [key, wave] : tables.waves()) {
            if (key != wave.stageIndex) __builtin_trap();
        }
        break;
    default:
        report = tables.readTexts(json);
        stored = tables.texts().size();
        for (const auto& [id, text] : tables.texts()) {
            if (tables.text(id, 2) != text.jp) __builtin_trap();
        }
        break;
    }
    // Every record stored was counted; nothing is stored from a failed parse.
    if (stored > static_cast<std::size_t>(report.records)) __builtin_trap();
    if (!report.parsed && (report.records != 0 || report.problems.empty())) __builtin_trap();
    return 0;
}
