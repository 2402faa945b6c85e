#include "app/zoom_math.h"

#include <algorithm>

int editor_point_size(int zoom_level)
{
    return std::max(6, 10 * zoom_level / 100);
}
