#include "mainwindow/guibuilder.h"

#include <gtest/gtest.h>

TEST(GUIBuilder, LookupTellsAbsentFromEmpty)
{
    EXPECT_TRUE(GUIBuilder::lookupText("find.caption").isNull()); // no builder yet
    GUIBuilder builder;
    builder.setTextTable({ { "find.caption", "Find" }, { "blank.caption", "" } });
    EXPECT_EQ(GUIBuilder::lookupText("find.caption"), "Find");
    EXPECT_FALSE(GUIBuilder::lookupText("blank.caption").isNull());
    EXPECT_TRUE(GUIBuilder::lookupText("blank.caption").isEmpty());
    EXPECT_TRUE(GUIBuilder::lookupText("other.caption").isNull());
}
