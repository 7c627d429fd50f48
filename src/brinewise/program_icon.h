#pragma once

#include <QIcon>

namespace brinewise {

// The calculator's icon, drawn rather than loaded so the program needs no resource files.
QIcon ProgramIcon();

} // namespace brinewise
