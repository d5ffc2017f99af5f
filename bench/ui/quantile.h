#pragma once

#include <algorithm>
#include <vector>

// The value below which the fraction q of the values lie (q = 1: the largest); 0 for none.
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(q * values.size())));
}
