#pragma once

#include <QString>

// The panel configurations the Dynamic GUI editors start with. The editors show
// them character for character, so their layout (irregular places included) is fixed.
namespace DefaultPanelConfigs {

QString left();
QString right();
QString bottom();

} // namespace DefaultPanelConfigs
