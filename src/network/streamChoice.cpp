#include "network/streamChoice.h"

#include "network/streamWorkingTable.h"

namespace tambril {

namespace {

void nothingChosen(Ui &ui)
{
    ui.message(QStringLiteral("You must select at least on River/Reach in order to extract data."), Icon::Warning);
}

} // namespace

void beginStreamChoice(StreamSelection &streams)
{
    streams.streamChosen = false;
    streams.selectedStreams.clear();
}

bool finishGraphChoice(AppState &state, db::Database &db, const QStringList &pickedLabels, Ui &ui)
{
    if (state.streams.streamChosen)
        return true;
    state.streams.selectedStreams = pickedLabels;
    if (pickedLabels.isEmpty()) {
        nothingChosen(ui);
        return false;
    }
    state.streams.streamChosen = makeStreamWorkingTb(state, db, false, ui);
    return state.streams.streamChosen;
}

ListChoice acceptListChoice(AppState &state, db::Database &db, const StreamLists &lists, Ui &ui)
{
    if (!lists.canAccept()) {
        nothingChosen(ui);
        return ListChoice::Stay;
    }
    state.streams.selectedStreams = lists.selected();
    if (!makeStreamWorkingTb(state, db, true, ui))
        return ListChoice::Failed;
    state.streams.streamChosen = true;
    return ListChoice::Built;
}

} // namespace tambril
