// Request times per command, kept by each client alone and merged at the
// end, with the percentiles the report prints.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ranking::load {

class Latencies
{
public:
    void add(const std::string& command, double milliseconds) { times_[command].push_back(milliseconds); }
    void merge(const Latencies& other);

    std::size_t count() const;
    // One line per command: count, p50, p99 and the slowest, in ms; then
    // every command together.
    void print(std::FILE* out) const;

    // The value below which `fraction` of `sorted` lies (0 when empty).
    static double percentile(const std::vector<double>& sorted, double fraction);

private:
    std::map<std::string, std::vector<double>> times_;
};

} // namespace ranking::load
