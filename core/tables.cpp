#include "core/tables.h"

namespace core {

// The sign in the sizes is the Cyrillic х (U+0445), which the sources hold as UTF-8.
const std::array<DropTarget, kTargetCount> DropTargets = {{
    {"Максимальные  размеры  следующие...", TargetKind::Custom, {}},
    {"Размеры не менять, только преобразовать формат рисунка.", TargetKind::KeepSize, {}},
    {"1280 х 960", TargetKind::FixedBox, {1280, 960}},
    {"1152 х 864", TargetKind::FixedBox, {1152, 864}},
    {"800 х 600", TargetKind::FixedBox, {800, 600}},
    {"600 х 450", TargetKind::FixedBox, {600, 450}},
    {"400 х 300", TargetKind::FixedBox, {400, 300}},
    {"320 х 240", TargetKind::FixedBox, {320, 240}},
    {"240 х 180", TargetKind::FixedBox, {240, 180}},
    {"160 х 120", TargetKind::FixedBox, {160, 120}},
    {"120 х 90", TargetKind::FixedBox, {120, 90}},
    {"80 х 60", TargetKind::FixedBox, {80, 60}},
}};

}  // namespace core
