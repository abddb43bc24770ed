// The chain of rivers and reaches chosen for the sheets.
#pragma once

#include <QStringList>

namespace tambril {

// The stream to draw when the model has several rivers or reaches.
struct StreamSelection {
    QStringList streamNames;     // "river/reach" of every Connection row, in table order
    QStringList selectedStreams; // the chain chosen, in the order of choice
    bool streamChosen = false;   // set once the Working table was built for a chosen chain
};

} // namespace tambril
