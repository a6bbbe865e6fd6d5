#pragma once

#include <cmath>
#include <limits>
#include <vector>

// Adds x and the doubles within `steps` representable steps of it on either side.
inline void addNeighbours (std::vector<double>& out, double x, int steps)
{
    double up = x, down = x;
    out.push_back (x);
    for (int i = 0; i < steps; ++i)
    {
        up = std::nextafter (up, std::numeric_limits<double>::infinity());
        down = std::nextafter (down, -std::numeric_limits<double>::infinity());
        out.push_back (up);
        out.push_back (down);
    }
}
