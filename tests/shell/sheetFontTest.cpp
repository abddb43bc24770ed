// The note about the sheets' font: said once for the face standing in for it, as information
// naming that face; again when another face stands in; never when the font is there.
#include "platform/settingsStore.h"
#include "platform/settings.h"
#include "shell/sheetFont.h"

#include <gtest/gtest.h>

using namespace tambril;

TEST(SheetFont, SaidOnceForEachFaceStandingIn)
{
    MemorySettingsStore store;
    struct Step {
        const char *standIn;
        bool said;
    };
    const Step steps[] = {
        {"Liberation Sans Narrow", true},
        {"Liberation Sans Narrow", false}, // the next window, the next run
        {"DejaVu Sans", true},             // another face now
        {"", false},                       // the font installed
        {"DejaVu Sans", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.standIn);
        const std::optional<Notice> n = sheetFontNotice(QString::fromUtf8(s.standIn), &store);
        ASSERT_EQ(n.has_value(), s.said);
        if (!n)
            continue;
        EXPECT_EQ(n->text, QStringLiteral("The UNIVERSE CONDENSE MEDIUM font file(unvr57w.ttf) is missing..."));
        EXPECT_EQ(n->icon, Icon::Information);
        EXPECT_TRUE(n->detail.contains(QString::fromUtf8(s.standIn))) << n->detail.toStdString();
    }
    EXPECT_EQ(store.read(kAppName, kEditorSection, QStringLiteral("SheetFontStandIn")), QStringLiteral("DejaVu Sans"));
    // Without settings to remember it in, every time.
    EXPECT_TRUE(sheetFontNotice(QStringLiteral("DejaVu Sans"), nullptr).has_value());
    EXPECT_TRUE(sheetFontNotice(QStringLiteral("DejaVu Sans"), nullptr).has_value());
}
