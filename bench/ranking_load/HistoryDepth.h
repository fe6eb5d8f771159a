// What a page of a long match history costs: a player with `depth`
// recorded matches (written into the file, DatabaseFill.h) asks for the
// first page and for the last, 100 rows each, one request at a time; then
// 16 clients ask for the last page while another asks server_info_get. It
// fails when a page is not answered whole.
#pragma once

#include <string>

#include "ArenaClient.h"

namespace ranking::load {

struct HistoryOptions
{
    Target target;
    std::string database;
    long depth = 20000;
    int seconds = 10;
    std::string runTag;
};

bool readDeepHistory(const HistoryOptions& options);

} // namespace ranking::load
