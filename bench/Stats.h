// Figures over repeated measurements, shared by the bench programs.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// The middle value (the upper of the two middle ones); 0 for none.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench
