#pragma once

#include "ui/application.h"

namespace quorvel::ui {

// Runs the operator panel as a modal dialog; the program ends when the panel closes.
class CTesterApp final : public CApplication {
public:
    BOOL InitInstance() override;
};

}  // namespace quorvel::ui
