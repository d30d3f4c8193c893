#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "panel/panel_owner.h"

namespace quorvel {

// A panel whose controls hold whatever the fuzzer chose. A refresh copies them into
// m_values, as the dialog's field exchange does, so a builder that reads the values before
// refreshing them is caught; the lamp calls are recorded in order.
class FuzzingOwner final : public panel::PanelOwner {
public:
    int RefreshPanelValues() override;
    void SetBusyLamp(int on) override;

    panel::PanelValues m_controls;
    // The exchange's success flag; callers must ignore it.
    int m_refreshResult = 1;
    int m_refreshCount = 0;
    std::vector<int> m_lampCalls;
};

// Panel values of any bytes and lengths (the short text far beyond the panel's 99
// characters) and check states of any int value.
panel::PanelValues ConsumePanelValues(FuzzedDataProvider& data);

// Controls, refresh result and direction flag from the fuzzer; m_values start as something
// else than the controls, so that only a refresh makes them agree.
void ConsumeOwnerState(FuzzedDataProvider& data, FuzzingOwner& owner);

}  // namespace quorvel
