#pragma once

#include "panel/panel_owner.h"

namespace quorvel::panel {

// The panel without a window, for the command-line tool, the tests and the benchmark: the
// values are set directly before a command runs, so a refresh has nothing to copy, and
// there is no lamp to switch.
class DetachedPanel final : public PanelOwner {
public:
    int RefreshPanelValues() override { return 1; }
    void SetBusyLamp(int) override {}
};

}  // namespace quorvel::panel
