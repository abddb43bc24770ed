// The scales and panel choices the profile and the sheets are laid out with.
#pragma once

#include <vector>

namespace tambril {

// Panel setup values.
struct PanelSetup {
    double hScale = 500;
    double vScale = 5;
    double unitFactor = 1;
    int startPanelNo = 1;
    int verticalDatum = 0; // 0 "NGVD 29", 1 "NAVD 88"
    int legendOption = 0;  // 0 "New", 1 "Old"
    // Set once the cumulative distance was recomputed; from then on every model load lays the
    // panels out again.
    bool forcePanelRecompute = false;
    // The panels chosen for printing.
    std::vector<int> selectedPanels;
    int selectedPanelCount = 0;
};

} // namespace tambril
