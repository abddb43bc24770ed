// Programs that paint (PDF, images) but never show a window: Qt's font engines live in a GUI
// application, which then runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#pragma once

namespace tambril {

// Called before the QGuiApplication is made: chooses the offscreen platform when none is set and
// keeps Qt's note about a made-up runtime folder (which says nothing to a person) off standard
// error; every other Qt message goes there as a line.
void prepareHeadlessPainting();

} // namespace tambril
