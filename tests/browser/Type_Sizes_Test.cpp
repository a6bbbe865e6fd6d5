// The browser's type in points, as for the rest of the editor: search boxes 12, the dialogs' names 16 times the scale.
#include "browser/BrowserComponent.h"
#include "tests/editor/Editor_Fixture.h"

using Type_Sizes_Test = Editor_Fixture;

TEST_F (Type_Sizes_Test, SearchBoxesAndDialogNamesInPoints)
{
    for (const float s : { 1.0f, 1.25f })
    {
        SCOPED_TRACE (s);
        auto editor = editorAt (s);
        auto& b = *editor->browser;
        b.saveDialog().Image_Load();
        b.deleteDialog().Image_Load();
        for (int slot = 0; slot < 2; ++slot)
        {
            EXPECT_FLOAT_EQ (b.factoryPane (slot).searchEditor->getFont().getHeightInPoints(), 12.0f);
            EXPECT_FLOAT_EQ (b.userPane (slot).searchEditor->getFont().getHeightInPoints(), 12.0f);
        }
        EXPECT_FLOAT_EQ (b.saveDialog().nameEditor->getFont().getHeightInPoints(), 16.0f * s);
        EXPECT_FLOAT_EQ (b.saveDialog().bankNameEditor->getFont().getHeightInPoints(), 12.0f);
        EXPECT_FLOAT_EQ (b.deleteDialog().nameLabel->getFont().getHeightInPoints(), 16.0f * s);
    }
}
