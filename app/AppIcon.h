#pragma once
#include <QIcon>

namespace lumiq {

// The window's own icon: a 256 × 256 picture with alpha, drawn here.
QIcon MakeAppIcon();

}  // namespace lumiq
