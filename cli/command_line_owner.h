#pragma once

#include "panel_owner.h"

// The panel as the command line fills it: the values are set from the options before a
// command runs, so a refresh has nothing to copy, and there is no lamp to switch.
class CommandLineOwner final : public PanelOwner {
public:
    int RefreshPanelValues() override { return 1; }
    void SetBusyLamp(int) override {}
};
