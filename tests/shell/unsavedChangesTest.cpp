// Unsaved changes of the shown project: every kind of edit a person makes is seen, the program's
// own writes of a plot are not, and the question before the project is left saves, leaves or stays.
#include "shell/profileCommands.h"
#include "shell/projectDatabase.h"
#include "profile/profileView.h"
#include "shell/openFile.h"
#include "shell/unsavedChanges.h"
#include "support/openedProject.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>

using namespace tambril;
using namespace tambril::test;

namespace {

// The sample extracted, its data marked as saved.
struct ExtractedSample : ExtractionDesk {
    QTemporaryDir dir;
    ExtractedSample()
    {
        const QDir from(tambril::test::sourcePath(QStringLiteral("examples/sample")));
        for (const QString &f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), dir.filePath(f));
        EXPECT_TRUE(openModelFile(state, dir.filePath(QStringLiteral("sample.prj")), store, ui));
        EXPECT_TRUE(extractDatabase(state, services, ui));
        markSaved(state);
    }
};

} // namespace

// Each kind of edit the windows make is a change; putting the value back undoes it.
TEST(UnsavedChanges, EveryKindOfEditIsSeen)
{
    const struct {
        const char *what;
        const char *edit;
        const char *undo;
    } cases[] = {
        {"a cell of the table", "UPDATE [working] SET [label text]='Mill Road' WHERE rowid=3",
         "UPDATE [working] SET [label text]=NULL WHERE rowid=3"},
        {"title information", "UPDATE [work header] SET [Stream Name]='Willow Creek'",
         "UPDATE [work header] SET [Stream Name]=NULL"},
        {"a landmark", "INSERT INTO [landmark] ([Cumulative Distance],[Elevation],[Text]) VALUES (10, 60, 'Gauge')",
         "DELETE FROM [landmark]"},
        {"a backwater elevation", "INSERT INTO [backwater] ([prof],[elev],[text]) VALUES ('Profile 1', 70, ' ')",
         "DELETE FROM [backwater]"},
        {"a panel", "INSERT INTO [panel] ([Panel],[Orgin X]) VALUES (1, 250)", "DELETE FROM [panel]"},
        {"a scale", "UPDATE [work header] SET [Vertical Scale]=2", "UPDATE [work header] SET [Vertical Scale]=5"},
    };
    ExtractedSample d;
    ASSERT_FALSE(hasUnsavedChanges(d.state));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        d.systemDb.execute(QLatin1String(c.edit));
        EXPECT_TRUE(hasUnsavedChanges(d.state));
        d.systemDb.execute(QLatin1String(c.undo));
        EXPECT_FALSE(hasUnsavedChanges(d.state));
    }
}

// A plot writes the panels and the header's defaults: saved data stay saved, changed data stay
// changed.
TEST(UnsavedChanges, APlotsOwnWritesAreNotChanges)
{
    ExtractedSample d;
    RecordingUi plotUi;
    keepingSavedMark(d.state, [&] { EXPECT_TRUE(preparePlot(d.state, true, plotUi)); });
    EXPECT_GT(d.systemDb.scalar(QStringLiteral("SELECT COUNT(*) FROM [panel]")).toInt(), 0);
    EXPECT_FALSE(hasUnsavedChanges(d.state));

    storeTitleValue(d.systemDb, QStringLiteral("Stream Name"), QStringLiteral("Willow Creek"));
    d.systemDb.execute(QStringLiteral("DELETE FROM [panel]"));
    keepingSavedMark(d.state, [&] { EXPECT_TRUE(preparePlot(d.state, true, plotUi)); });
    EXPECT_TRUE(hasUnsavedChanges(d.state));
}

// The question names the project; Yes saves (and stays when the save does not happen), No leaves,
// Cancel stays; without changes nothing is asked.
TEST(UnsavedChanges, TheQuestionBeforeLeaving)
{
    const struct {
        bool changed;
        Answer answer;
        bool saves;
        bool leaves;
    } cases[] = {
        {false, Answer::Yes, false, true},  {true, Answer::Yes, true, true}, {true, Answer::Yes, false, false},
        {true, Answer::No, false, true},    {true, Answer::Cancel, false, false},
    };
    for (const auto &c : cases) {
        ExtractedSample d;
        if (c.changed)
            storeTitleValue(d.systemDb, QStringLiteral("County Name"), QStringLiteral("Harris"));
        RecordingUi ui;
        ui.answerWith(c.answer);
        int saveCalls = 0;
        const bool leaves = mayLeaveProject(d.state, ui, [&] {
            ++saveCalls;
            return c.saves;
        });
        EXPECT_EQ(leaves, c.leaves);
        if (!c.changed) {
            EXPECT_TRUE(ui.questions.empty());
            continue;
        }
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0].text, unsavedChangesQuestion(d.state.model.currentFile));
        EXPECT_TRUE(ui.questions[0].text.contains(QDir::toNativeSeparators(d.state.model.currentFile)));
        EXPECT_EQ(ui.questions[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(saveCalls, c.answer == Answer::Yes ? 1 : 0);
    }
}
