#include "fuzz/fuzzing_owner.h"

namespace quorvel {

namespace {

// Long enough for overlong pastes into the two-character fields and for texts of several
// times the 99 bytes the telegram buffer can carry.
constexpr std::size_t kMaxFieldBytes = 24;
constexpr std::size_t kMaxShortTextBytes = 400;

}  // namespace

int FuzzingOwner::RefreshPanelValues() {
    m_values = m_controls;
    ++m_refreshCount;
    return m_refreshResult;
}

void FuzzingOwner::SetBusyLamp(int on) { m_lampCalls.push_back(on); }

panel::PanelValues ConsumePanelValues(FuzzedDataProvider& data) {
    panel::PanelValues values;
    values.m_strBos = data.ConsumeRandomLengthString(kMaxFieldBytes);
    values.m_strLand = data.ConsumeRandomLengthString(kMaxFieldBytes);
    values.m_strOrt = data.ConsumeRandomLengthString(kMaxFieldBytes);
    values.m_bOrtstaste = data.ConsumeIntegral<int>();
    values.m_strKfzLow = data.ConsumeRandomLengthString(kMaxFieldBytes);
    values.m_strOrtstasteCode = data.ConsumeRandomLengthString(kMaxFieldBytes);
    values.m_strKurztext = data.ConsumeRandomLengthString(kMaxShortTextBytes);
    values.m_strKfzHigh = data.ConsumeRandomLengthString(kMaxFieldBytes);
    values.m_bBK = data.ConsumeIntegral<int>();
    values.m_bTKI1 = data.ConsumeIntegral<int>();
    values.m_bTKI2 = data.ConsumeIntegral<int>();
    values.m_strAlarmPrefix = data.ConsumeRandomLengthString(kMaxFieldBytes);
    values.m_strAlarmNumber = data.ConsumeRandomLengthString(kMaxFieldBytes);
    return values;
}

void ConsumeOwnerState(FuzzedDataProvider& data, FuzzingOwner& owner) {
    owner.m_refreshResult = data.ConsumeBool() ? 1 : 0;
    owner.m_bToVehicle = data.ConsumeIntegral<int>();
    owner.m_controls = ConsumePanelValues(data);
    // Until the refresh the values differ from the controls, so that a builder reading them
    // unrefreshed builds another frame.
    panel::PanelValues& stale = owner.m_values;
    for (std::string* text :
         {&stale.m_strOrt, &stale.m_strKfzHigh, &stale.m_strKfzLow, &stale.m_strOrtstasteCode,
          &stale.m_strLand, &stale.m_strAlarmNumber}) {
        *text = "A5";
    }
    stale.m_strKurztext = "stale" + owner.m_controls.m_strKurztext;
    stale.m_bOrtstaste = !owner.m_controls.m_bOrtstaste;
    stale.m_bBK = !owner.m_controls.m_bBK;
    stale.m_bTKI1 = !owner.m_controls.m_bTKI1;
    stale.m_bTKI2 = !owner.m_controls.m_bTKI2;
}

}  // namespace quorvel
