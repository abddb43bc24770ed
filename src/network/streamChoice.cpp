#include "network/streamChoice.h"

#include "network/connection.h"
#include "network/streamWorkingTable.h"

namespace tambril {

namespace {

void nothingChosen(Ui &ui)
{
    ui.message(QStringLiteral("You must select at least on River/Reach in order to extract data."), Icon::Warning);
}

// The chain as it will be drawn: when its reaches are not joined in the order picked but make a
// joined chain in another (picked upstream first), the person is told and offered that order.
QStringList chainToDraw(db::Database &db, const QStringList &picked, Ui &ui)
{
    const std::vector<ReachLine> network = connectionReaches(db);
    const auto jumps = chainJumps(network, picked);
    if (jumps.empty())
        return picked;
    const QStringList joined = joinedOrder(network, picked);
    if (joined.isEmpty()) {
        for (const auto &[from, to] : jumps)
            ui.message(chainJumpText(from, to), Icon::Warning);
        return picked;
    }
    return ui.ask(chainOrderQuestion(jumps.front().first, jumps.front().second, joined), Buttons::YesNo) == Answer::Yes
               ? joined
               : picked;
}

// Both windows end the same way: the chain, in the order it is drawn, built into Working with the
// node names applied, and the panels of an earlier stream emptied, so the next plot lays them out
// for this one.
bool buildChosenStream(StreamSelection &streams, const OpenModel &model, const Extraction &extraction, db::Database &db,
                       const QStringList &picked, Ui &ui)
{
    streams.selectedStreams = chainToDraw(db, picked, ui);
    return makeStreamWorkingTb(model, extraction, streams, db, true, ui);
}

} // namespace

QString chainOrderQuestion(const ReachLine &from, const ReachLine &to, const QStringList &joined)
{
    return QStringLiteral("The reaches are not picked in the order of the stream, downstream first: ") +
           chainJumpText(from, to) + QStringLiteral("\nDraw them in the joined order, downstream first?\n    ") +
           joined.join(QStringLiteral("\n    "));
}

void beginStreamChoice(StreamSelection &streams)
{
    streams.streamChosen = false;
    streams.selectedStreams.clear();
}

bool finishGraphChoice(StreamSelection &streams, const OpenModel &model, const Extraction &extraction, db::Database &db,
                        const QStringList &pickedLabels, Ui &ui)
{
    if (streams.streamChosen)
        return true;
    streams.selectedStreams = pickedLabels;
    if (pickedLabels.isEmpty()) {
        nothingChosen(ui);
        return false;
    }
    streams.streamChosen = buildChosenStream(streams, model, extraction, db, pickedLabels, ui);
    return streams.streamChosen;
}

ListChoice acceptListChoice(StreamSelection &streams, const OpenModel &model, const Extraction &extraction,
                            db::Database &db, const StreamLists &lists, Ui &ui)
{
    if (!lists.canAccept()) {
        nothingChosen(ui);
        return ListChoice::Stay;
    }
    if (!buildChosenStream(streams, model, extraction, db, lists.selected(), ui))
        return ListChoice::Failed;
    streams.streamChosen = true;
    return ListChoice::Built;
}

} // namespace tambril
